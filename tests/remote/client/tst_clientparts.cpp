// WindowSettings, LogWidget and IconField of the remote client.

#include "remotetestenv.h"

#include <Settings.h>
#include <iconfield.h>
#include <logwidget.h>
#include <windowsettings.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

namespace {

// An item view takes a double click only after a press at the same place.
void doubleClick(QAbstractItemView* view, const QPoint& at)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class TestClientParts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void geometryRoundTrip();
    void missingKeysKeepGeometry();
    void offScreenIsClamped();
    void logFolding_data();
    void logFolding();
    void logKeepsLastThousand();
    void iconDoubleClick();

private:
    RemoteTestEnv m_env;
};

void TestClientParts::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("zrremoteclient"));
}

void TestClientParts::geometryRoundTrip()
{
    Remote::Settings settings(QStringLiteral("zrremoteclient"));
    {
        QWidget w;
        new WindowSettings(&w, &settings);
        w.move(40, 50);
        w.resize(321, 234);
    }
    settings.sync();
    QCOMPARE(settings.value(QStringLiteral("zrremoteclient/Geometry/x")).toInt(), 40);
    QCOMPARE(settings.value(QStringLiteral("zrremoteclient/Geometry/y")).toInt(), 50);
    QCOMPARE(settings.value(QStringLiteral("zrremoteclient/Geometry/width")).toInt(), 321);
    QCOMPARE(settings.value(QStringLiteral("zrremoteclient/Geometry/height")).toInt(), 234);

    QWidget again;
    new WindowSettings(&again, &settings);
    QCOMPARE(again.pos(), QPoint(40, 50));
    QCOMPARE(again.size(), QSize(321, 234));
    settings.remove(QStringLiteral("zrremoteclient"));
}

void TestClientParts::missingKeysKeepGeometry()
{
    Remote::Settings settings(QStringLiteral("zrremoteclient"));
    settings.remove(QStringLiteral("zrremoteclient"));
    settings.setValue(QStringLiteral("zrremoteclient/sub/Geometry/width"), 300);
    QWidget w;
    w.move(10, 20);
    w.resize(200, 100);
    auto* ws = new WindowSettings(&w, &settings, QStringLiteral("sub"));
    QCOMPARE(ws->group(), QStringLiteral("/zrremoteclient/sub/Geometry"));
    QCOMPARE(w.pos(), QPoint(10, 20));
    QCOMPARE(w.size(), QSize(300, 100));
    delete ws;
    settings.remove(QStringLiteral("zrremoteclient"));
}

void TestClientParts::offScreenIsClamped()
{
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    Remote::Settings settings(QStringLiteral("zrremoteclient"));
    settings.setValue(QStringLiteral("zrremoteclient/Geometry/x"), -5000);
    settings.setValue(QStringLiteral("zrremoteclient/Geometry/y"), avail.bottom() + 5000);
    settings.setValue(QStringLiteral("zrremoteclient/Geometry/width"), 200);
    settings.setValue(QStringLiteral("zrremoteclient/Geometry/height"), 100);
    QWidget w;
    auto* ws = new WindowSettings(&w, &settings);
    QVERIFY(avail.intersects(QRect(w.pos(), QSize(200, WindowSettings::TitleBarHeight))));
    QCOMPARE(w.size(), QSize(200, 100));
    delete ws;
    settings.remove(QStringLiteral("zrremoteclient"));
    // A position on the screen stays.
    QCOMPARE(WindowSettings::onScreen(avail.topLeft() + QPoint(5, 5), 100), avail.topLeft() + QPoint(5, 5));
}

void TestClientParts::logFolding_data()
{
    QTest::addColumn<QStringList>("messages"); // "~" stands for a null message
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("A,A,A,B") << QStringList{"A", "A", "A", "B"} << QStringList{"A", "3 times repeated", "B"};
    QTest::newRow("A,A,null,null") << QStringList{"A", "A", "~", "~"}
                                   << QStringList{"A", "2 times repeated", "2 times repeated"};
    QTest::newRow("A,A,B") << QStringList{"A", "A", "B"} << QStringList{"A", "2 times repeated", "B"};
    QTest::newRow("A,B") << QStringList{"A", "B"} << QStringList{"A", "B"};
    QTest::newRow("null first") << QStringList{"~", "A"} << QStringList{"A"};
}

void TestClientParts::logFolding()
{
    QFETCH(QStringList, messages);
    QFETCH(QStringList, shown);
    LogWidget log;
    for (const QString& m : std::as_const(messages))
        log.log(m == QLatin1String("~") ? QString() : m);
    QStringList lines;
    for (int i = 0; i < log.count(); ++i)
        lines.append(log.item(i)->text());
    QCOMPARE(lines, shown);
    QCOMPARE(log.currentRow(), log.count() - 1);
    QCOMPARE(log.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

void TestClientParts::logKeepsLastThousand()
{
    LogWidget log;
    for (int i = 1; i <= LogWidget::MaxLines + 1; ++i)
        log.log(QString::number(i));
    QCOMPARE(log.count(), LogWidget::MaxLines);
    QCOMPARE(log.item(0)->text(), QStringLiteral("2"));
    QCOMPARE(log.item(log.count() - 1)->text(), QStringLiteral("1001"));
}

void TestClientParts::iconDoubleClick()
{
    IconField field;
    QCOMPARE(field.windowTitle(), QStringLiteral("Toolbar"));
    QPixmap pic(32, 32);
    pic.fill(Qt::red);
    field.insert(7, pic, QStringLiteral("Seven"));
    field.insert(3, QPixmap(), QStringLiteral("Three"));
    field.resize(400, 300);
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    QSignalSpy activated(&field, &IconField::activated);

    doubleClick(&field, QPoint(395, 295));
    QCOMPARE(activated.count(), 0);

    const QRect r = field.visualItemRect(field.item(1));
    doubleClick(&field, r.center());
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.first().first().toInt(), 3);
    QCOMPARE(field.item(0)->text(), QStringLiteral("Seven"));
}

QTEST_MAIN(TestClientParts)
#include "tst_clientparts.moc"
