// Remote::RemoteWidgetCollection with the fake plug-ins, and RemoteWidget's base behaviour.

#include "remotetestenv.h"

#include <RemoteWidget.h>
#include <RemoteWidgetCollection.h>
#include <ZRRemoteClientInfo.h>

#include <QLibrary>
#include <QtTest>

namespace {

const QString PluginDir = QStringLiteral(ZR_TEST_PLUGIN_DIR);

QStringList* callsOf(const QString& file)
{
    QLibrary lib(PluginDir + QLatin1Char('/') + file);
    using Fn = QStringList* (*)();
    auto fn = reinterpret_cast<Fn>(lib.resolve("test_plugin_calls"));
    return fn ? fn() : nullptr;
}

class PlainWidget : public Remote::RemoteWidget {
public:
    using Remote::RemoteWidget::RemoteWidget;
    using Remote::RemoteWidget::setConnected;
};

} // namespace

class TestCollection : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void missingDirectory();
    void emptyDirectory();
    void loadsInNameOrderAndSkipsTheBad();
    void relativeDirFromProgramDirectory();
    void unknownNameGivesNull();
    void translatorGetsProgramDirectory();
    void destructorDeletesWidgetsAndKeepsCode();
    void setConnectedAlwaysEmits();

private:
    std::unique_ptr<RemoteTestEnv> m_env;
};

void TestCollection::initTestCase()
{
    m_env = std::make_unique<RemoteTestEnv>();
}

void TestCollection::missingDirectory()
{
    const QString dir = m_env->path() + QStringLiteral("/none");
    Remote::RemoteWidgetCollection c(dir);
    QVERIFY(c.names().isEmpty());
    QCOMPARE(c.loadErrors(), QStringList{QStringLiteral("Plug-in directory \"%1\" does not exist").arg(dir)});
}

void TestCollection::emptyDirectory()
{
    Remote::RemoteWidgetCollection c(m_env->path());
    QVERIFY(c.names().isEmpty());
    QVERIFY(c.loadErrors().isEmpty());
}

void TestCollection::loadsInNameOrderAndSkipsTheBad()
{
    Remote::RemoteWidgetCollection c(PluginDir);
    QCOMPARE(c.names(), (QStringList{QStringLiteral("Alfa"), QStringLiteral("Beta")}));
    const QStringList errors = c.loadErrors();
    QCOMPARE(errors.size(), 5);
    auto at = [&](const QString& file) { return PluginDir + QLatin1Char('/') + file; };
    QCOMPARE(errors[0], QStringLiteral("Plug-in \"%1\" repeats the name \"Alfa\"").arg(at("alpha2.so")));
    QVERIFY2(errors[1].startsWith(QStringLiteral("Cannot load plug-in \"%1\": ").arg(at("broken.so"))),
             qPrintable(errors[1]));
    QCOMPARE(errors[2], QStringLiteral("Plug-in \"%1\" has an empty name").arg(at("noname.so")));
    QCOMPARE(errors[3], QStringLiteral("Plug-in \"%1\" has no entry remote_iface_function").arg(at("nosym.so")));
    QCOMPARE(errors[4], QStringLiteral("Plug-in \"%1\" gave no descriptor").arg(at("null.so")));
    for (const QString& e : errors)
        QVERIFY(!e.contains(QStringLiteral("readme.txt")));
}

void TestCollection::relativeDirFromProgramDirectory()
{
    // The working directory must not matter.
    const QString old = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_env->path()));
    const QString rel = QDir(QCoreApplication::applicationDirPath()).relativeFilePath(PluginDir);
    QVERIFY(QDir::isRelativePath(rel));
    Remote::RemoteWidgetCollection c(rel);
    QDir::setCurrent(old);
    QCOMPARE(c.names(), (QStringList{QStringLiteral("Alfa"), QStringLiteral("Beta")}));
}

void TestCollection::unknownNameGivesNull()
{
    Remote::RemoteWidgetCollection c(PluginDir);
    QCOMPARE(c.getInfo(QStringLiteral("Gamma")), nullptr);
    QCOMPARE(c.newWidget(nullptr, QStringLiteral("Gamma"), nullptr, "w"), nullptr);
    QVERIFY(c.getInfo(QStringLiteral("Beta")));
}

void TestCollection::translatorGetsProgramDirectory()
{
    QStringList* calls = callsOf(QStringLiteral("alpha.so"));
    Remote::RemoteWidgetCollection c(PluginDir);
    QVERIFY(calls);
    QVERIFY(calls->contains(QStringLiteral("translator ") + QCoreApplication::applicationDirPath()));
    // translator() runs before name(), so the name already comes translated.
    const qsizetype t = calls->indexOf(QStringLiteral("translator ") + QCoreApplication::applicationDirPath());
    QVERIFY(t < calls->indexOf(QStringLiteral("name"), t));
    QCOMPARE(QLocale().name(), QStringLiteral("de_DE"));
    QCOMPARE(c.getInfo(QStringLiteral("Alpha")), nullptr);
    QVERIFY(c.getInfo(QStringLiteral("Alfa")));
}

void TestCollection::destructorDeletesWidgetsAndKeepsCode()
{
    Remote::ZRRemoteClientInfo* beta = nullptr;
    QPointer<Remote::RemoteWidget> widget;
    QStringList* calls = callsOf(QStringLiteral("beta.so"));
    {
        Remote::RemoteWidgetCollection c(PluginDir);
        beta = c.getInfo(QStringLiteral("Beta"));
        QVERIFY(beta);
        widget = c.newWidget(nullptr, QStringLiteral("Beta"), nullptr, "betaWindow");
        QVERIFY(widget);
        QCOMPARE(widget->objectName(), QStringLiteral("betaWindow"));
        widget->connectRemote();
        calls->clear();
    }
    QCOMPARE(*calls, QStringList{QStringLiteral("deleteWidget")});
    QVERIFY(widget.isNull());
    // The library stays loaded, so the descriptor still answers.
    QCOMPARE(beta->name(), QStringLiteral("Beta"));
}

void TestCollection::setConnectedAlwaysEmits()
{
    PlainWidget w(nullptr);
    QSignalSpy spy(&w, &Remote::RemoteWidget::connected);
    QCOMPARE(w.isConnected(), false);
    w.setConnected(true);
    w.setConnected(true);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(w.isConnected(), true);
    w.setConnected(false);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(w.isConnected(), false);
    // The base slots do nothing.
    w.connectRemote();
    w.setMenu(nullptr);
    QCOMPARE(w.menu(), nullptr);
}

int main(int argc, char** argv)
{
    // The test .qm is German; the locale is read when the application starts.
    qputenv("LC_ALL", "de_DE.UTF-8");
    qputenv("LANG", "de_DE.UTF-8");
    QApplication app(argc, argv);
    TestCollection t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_collection.moc"
