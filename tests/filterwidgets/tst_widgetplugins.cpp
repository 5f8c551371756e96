// The three widget plug-ins as the filter setup loads them: through QPluginLoader from
// build/bin/widgets, and from a copy in another directory. Widgets made by a plug-in
// are examined through QWidget and findChild only, since their classes are the
// plug-in's own copies.

#include "WidgetTest.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QPluginLoader>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

using namespace wt;

// Checks each plug-in library twice, with the rows of addRows: once in place, through its
// metadata, root object and widgets, and once from a temporary copy. Both tests go through load to
// reach FilterWidgetInterface, then make widgets and pass field maps to and from the plug-in. The
// plug-in holds the current widget itself, so which widget a field call reaches depends on the
// order of creation and deletion.
class TestWidgetPlugins : public QObject {
    Q_OBJECT

private slots:
    void plugin_data();
    void plugin();
    void copyLoads_data();
    void copyLoads();
};

namespace {

QString pluginPath(const QString& file)
{
    return QStringLiteral(ZR_WIDGET_DIR "/") + file;
}

// Gives null in two cases: the library did not load, which is logged with the loader's reason, or
// its root object does not implement the interface, which is not logged. The pointer stays usable
// after the loader goes out of scope, because QPluginLoader unloads only on request.
FilterWidgetInterface* load(QPluginLoader& loader)
{
    QObject* root = loader.instance();
    if (!root)
        qWarning("%s: %s", qPrintable(loader.fileName()), qPrintable(loader.errorString()));
    return qobject_cast<FilterWidgetInterface*>(root);
}

// Each plug-in with a key its widget owns, the value given, and the child and
// property that show it.
void addRows()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("childName");
    QTest::addColumn<QByteArray>("property");
    // QVariant lets one column carry text for a line edit and a bool for a check box; "initial" is
    // what the child shows before it is given a value.
    QTest::addColumn<QVariant>("initial");
    QTest::addColumn<QVariant>("shown");
    QTest::newRow("dss") << "zrwidget_dss.so" << "DssWidgetPlugin" << "DSS1/PRI" << "cgpn" << "0612*" << "numberA"
                         << QByteArray("text") << QVariant("*") << QVariant("0612*");
    // The field is text but the property is a bool, so "1" has to arrive as a checked box and be
    // read back as "1".
    QTest::newRow("v5") << "zrwidget_v5.so" << "V5WidgetPlugin" << "V5" << "v5_showl2" << "1" << "showL2"
                        << QByteArray("checked") << QVariant(false) << QVariant(true);
    QTest::newRow("isup") << "zrwidget_isup.so" << "IsupWidgetPlugin" << "SS7/ISUP" << "cgpn" << "0612*"
                          << "numberA" << QByteArray("text") << QVariant("*") << QVariant("0612*");
}

} // namespace

void TestWidgetPlugins::plugin_data()
{
    addRows();
}

// One pass per library, in this order, since its root object lives for the process.
void TestWidgetPlugins::plugin()
{
    QFETCH(QString, file);
    QFETCH(QString, className);
    QFETCH(QString, codec);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, childName);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, initial);
    QFETCH(QVariant, shown);

    QPluginLoader loader(pluginPath(file));
    const QJsonObject meta = loader.metaData();
    QCOMPARE(meta.value(QStringLiteral("IID")).toString(), QStringLiteral("{7a722077-6964-6765-7420-200401081721}"));
    QCOMPARE(meta.value(QStringLiteral("className")).toString(), className);
    QCOMPARE(meta.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("codec")).toString(), codec);

    FilterWidgetInterface* plugin = load(loader);
    QVERIFY(plugin);
    QCOMPARE(loader.instance(), loader.instance());
    // A second loader for the same file shares the root object, so widgets made through one loader
    // count for the other too.
    QPluginLoader again(pluginPath(file));
    QCOMPARE(again.instance(), loader.instance());
    QCOMPARE(plugin->name(), codec);

    // The second key is not tied to the examined child; it shows that a map with several keys
    // comes back whole.
    const FilterFieldMap given = makeMap({{key, value}, {QStringLiteral("specs"), QStringLiteral("Q921|Q931")}});
    // Without a widget there is nothing to read or fill: the map given here is dropped, and the
    // first widget made later still shows its initial value.
    QVERIFY(plugin->fields().isEmpty());
    plugin->fields(given);
    QVERIFY(plugin->fields().isEmpty());

    auto parent = std::make_unique<QWidget>();
    // The first widget is left for its parent to destroy, so a QPointer is needed to see it go;
    // the second is deleted by hand below.
    QPointer<QWidget> first = plugin->widget(parent.get());
    QWidget* second = plugin->widget(parent.get());
    QVERIFY(first && second && first != second);
    QCOMPARE(first->parentWidget(), parent.get());
    QCOMPARE(second->parentWidget(), parent.get());

    // Fields go to the widget made last, so the second changes and the first keeps its initial
    // value.
    plugin->fields(given);
    QCOMPARE(child<QWidget>(*second, childName)->property(property.constData()), shown);
    QCOMPARE(child<QWidget>(*first, childName)->property(property.constData()), initial);
    const FilterFieldMap back = plugin->fields();
    QCOMPARE(back.value(QStringLiteral("__basename")).value(key), value);
    QCOMPARE(back.value(QStringLiteral("__basename")).value(QStringLiteral("specs")), QStringLiteral("Q921|Q931"));

    // Once the last widget is gone the plug-in does not fall back to the first one: reads are
    // empty and writes are dropped.
    delete second;
    QVERIFY(plugin->fields().isEmpty());
    plugin->fields(given);
    QVERIFY(plugin->fields().isEmpty());
    QCOMPARE(child<QWidget>(*first, childName)->property(property.constData()), initial);

    // The caller owns what it was given.
    parent.reset();
    QVERIFY(first.isNull());
}

void TestWidgetPlugins::copyLoads_data()
{
    addRows();
}

void TestWidgetPlugins::copyLoads()
{
    QFETCH(QString, file);
    QFETCH(QString, codec);
    QFETCH(QString, key);
    QFETCH(QString, value);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(file);
    QVERIFY(QFile::copy(pluginPath(file), copy));
    QPluginLoader loader(copy);
    FilterWidgetInterface* plugin = load(loader);
    QVERIFY(plugin);
    QCOMPARE(plugin->name(), codec);
    QWidget parent;
    // The returned widget is not needed, as the plug-in addresses it itself; the parent on the
    // stack destroys it.
    plugin->widget(&parent);
    plugin->fields(makeMap({{key, value}}));
    QCOMPARE(plugin->fields().value(QStringLiteral("__basename")).value(key), value);
}

QTEST_MAIN(TestWidgetPlugins)
#include "tst_widgetplugins.moc"
