// The notification-area icon driven directly (no tray here): mouse events sent to it,
// activations of its backend, its life cycle, the tip cut and the picture; and zrlog
// as a process without a notification area.

#include "ViewerTest.h"
#include "icons/log16.xpm.h"
#include "trayicon.h"

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

// Makes the enum known to Qt's meta types for the reason column and its QFETCH in the activations
// test.
Q_DECLARE_METATYPE(QSystemTrayIcon::ActivationReason)

namespace {

// QImages of different formats compare as unequal, so both sides of a comparison are brought to
// ARGB32 first.
QImage imageOf(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Most tests work on a TrayIcon in this process; the last one starts the real program. Qt Test
// calls init and cleanup around each data row, so every row gets a fresh PrivateHome.
class TestTrayIcon : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { viewer::setUpApplication(); }
    void init() { m_home = std::make_unique<viewer::PrivateHome>(); }
    void cleanup() { m_home.reset(); }

    void mouseEvents_data();
    void mouseEvents();
    void activations_data();
    void activations();
    void lifeCycle();
    void tipCut_data();
    void tipCut();
    void picture();
    void runsWithoutNotificationArea();

private:
    std::unique_ptr<viewer::PrivateHome> m_home;
};

// Each row gives one event and what must come of it. A single click counts on release, so the
// press rows expect nothing, and a double-click row sends only the double-click event, without the
// releases a real mouse would add.
void TestTrayIcon::mouseEvents_data()
{
    QTest::addColumn<QEvent::Type>("type");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("withMenu");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("doubleClicks");
    QTest::addColumn<bool>("menuShown");

    QTest::newRow("left release: clicked") << QEvent::MouseButtonRelease << Qt::LeftButton << true << 1 << 0 << false;
    QTest::newRow("right release with a menu: the menu") << QEvent::MouseButtonRelease << Qt::RightButton << true << 0 << 0 << true;
    QTest::newRow("right release without a menu: nothing") << QEvent::MouseButtonRelease << Qt::RightButton << false << 0 << 0 << false;
    QTest::newRow("left double-click: doubleClicked") << QEvent::MouseButtonDblClick << Qt::LeftButton << true << 0 << 1 << false;
    QTest::newRow("right double-click: nothing") << QEvent::MouseButtonDblClick << Qt::RightButton << true << 0 << 0 << false;
    QTest::newRow("move: nothing") << QEvent::MouseMove << Qt::NoButton << true << 0 << 0 << false;
    QTest::newRow("left press: nothing") << QEvent::MouseButtonPress << Qt::LeftButton << true << 0 << 0 << false;
    QTest::newRow("right press: nothing") << QEvent::MouseButtonPress << Qt::RightButton << true << 0 << 0 << false;
    QTest::newRow("middle release: nothing") << QEvent::MouseButtonRelease << Qt::MiddleButton << true << 0 << 0 << false;
}

// The icon is never shown here: the event goes straight to the object, so no backend is needed.
void TestTrayIcon::mouseEvents()
{
    QFETCH(QEvent::Type, type);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, withMenu);
    QFETCH(int, clicks);
    QFETCH(int, doubleClicks);
    QFETCH(bool, menuShown);

    // Declared before the icon that gets a pointer to it, so it is destroyed after the icon.
    QMenu menu;
    menu.addAction(QStringLiteral("Minimize"));
    menu.addAction(QStringLiteral("Quit"));
    TrayIcon tray(QPixmap(log16_xpm), QStringLiteral("tip"), withMenu ? &menu : nullptr);
    QSignalSpy clicked(&tray, &TrayIcon::clicked);
    QSignalSpy doubleClicked(&tray, &TrayIcon::doubleClicked);

    // Far from the local position (1, 1), so a mix-up of the two coordinates would show.
    const QPoint global(123, 77);
    // The buttons still down after the event: a released button is no longer among them, a pressed
    // one is. For the move, NoButton gives an empty set.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(1, 1), QPointF(global), button, held, Qt::NoModifier);
    // Two separate demands: the icon reports the event as handled by its return value, yet leaves
    // the event itself ignored.
    QVERIFY(QCoreApplication::sendEvent(&tray, &e));
    QVERIFY(!e.isAccepted());
    QCOMPARE(clicked.size(), clicks);
    QCOMPARE(doubleClicked.size(), doubleClicks);
    if (clicks)
        QCOMPARE(clicked[0][0].toPoint(), global);
    if (doubleClicks)
        QCOMPARE(doubleClicked[0][0].toPoint(), global);
    // This is reached only if the menu opens without blocking; a menu run with exec() would hold
    // up sendEvent until it closed.
    QCOMPARE(menu.isVisible(), menuShown);
    if (menuShown)
        QCOMPARE(menu.pos(), global);
}

void TestTrayIcon::activations_data()
{
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("doubleClicks");
    QTest::newRow("Trigger: clicked") << QSystemTrayIcon::Trigger << 1 << 0;
    QTest::newRow("DoubleClick: doubleClicked") << QSystemTrayIcon::DoubleClick << 0 << 1;
    QTest::newRow("MiddleClick: nothing") << QSystemTrayIcon::MiddleClick << 0 << 0;
    QTest::newRow("Context: no menu of ours") << QSystemTrayIcon::Context << 0 << 0;
}

// Emits the backend's own signal in place of a real notification area, so what is tested is how
// TrayIcon passes the reasons on.
void TestTrayIcon::activations()
{
    QFETCH(QSystemTrayIcon::ActivationReason, reason);
    QFETCH(int, clicks);
    QFETCH(int, doubleClicks);

    QMenu menu;
    menu.addAction(QStringLiteral("Quit"));
    TrayIcon tray(QPixmap(log16_xpm), QStringLiteral("tip"), &menu);
    tray.show();
    // There is a backend only between show and hide, so it is fetched after show().
    QVERIFY(tray.backend());
    QSignalSpy clicked(&tray, &TrayIcon::clicked);
    QSignalSpy doubleClicked(&tray, &TrayIcon::doubleClicked);
    emit tray.backend()->activated(reason);
    QCOMPARE(clicked.size(), clicks);
    QCOMPARE(doubleClicked.size(), doubleClicks);
    if (clicks)
        QCOMPARE(clicked[0][0].toPoint(), QCursor::pos());
    if (doubleClicks)
        QCOMPARE(doubleClicked[0][0].toPoint(), QCursor::pos());
    // Holds for the Context row too, although the icon has a menu: on this path TrayIcon must not
    // open it itself.
    QVERIFY(!menu.isVisible());
}

void TestTrayIcon::lifeCycle()
{
    QMenu menu;
    // A plain red square cannot be taken for the log picture, so the comparisons below tell which
    // of the two is in use.
    QPixmap red(16, 16);
    red.fill(Qt::red);
    auto tray = std::make_unique<TrayIcon>(QPixmap(log16_xpm), QStringLiteral("first"), &menu);
    tray->hide(); // harmless before show
    QVERIFY(!tray->backend());

    // Set while hidden: used at show.
    tray->setIcon(red);
    tray->setToolTip(QStringLiteral("second"));
    QVERIFY(!tray->backend());
    tray->show();
    QSystemTrayIcon* backend = tray->backend();
    QVERIFY(backend);
    tray->show();
    // A second show() must keep the backend and not put another icon beside it.
    QCOMPARE(tray->backend(), backend);
    QVERIFY(backend->isVisible());
    QCOMPARE(backend->toolTip(), QStringLiteral("second"));
    QCOMPARE(backend->contextMenu(), &menu);
    QCOMPARE(imageOf(backend->icon()), red.toImage().convertToFormat(QImage::Format_ARGB32));

    // Changes while shown reach it.
    tray->setIcon(QPixmap(log16_xpm));
    tray->setToolTip(QString(100, QLatin1Char('x')));
    QCOMPARE(imageOf(backend->icon()), QPixmap(log16_xpm).toImage().convertToFormat(QImage::Format_ARGB32));
    // Only the backend gets the cut text; the icon keeps and returns all 100 characters.
    QCOMPARE(backend->toolTip(), QString(63, QLatin1Char('x')));
    QCOMPARE(tray->toolTip(), QString(100, QLatin1Char('x')));
    QCOMPARE(tray->property("toolTip").toString(), QString(100, QLatin1Char('x')));

    tray->hide();
    QVERIFY(!tray->backend());
    tray->show();
    // A QPointer turns null when its object is deleted. No event loop runs between the reset and
    // the check, so the icon has to delete its backend at once, not through deleteLater().
    QPointer<QSystemTrayIcon> live = tray->backend();
    QVERIFY(live);
    tray.reset();
    QVERIFY(live.isNull());
}

void TestTrayIcon::tipCut_data()
{
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("shown");
    // This character takes two QChars, a surrogate pair, which is what the cut must not split.
    const QString smiley = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("100 characters give 63") << QString(100, QLatin1Char('a')) << QString(63, QLatin1Char('a'));
    QTest::newRow("63 characters stay") << QString(63, QLatin1Char('a')) << QString(63, QLatin1Char('a'));
    // The pair sits at indexes 62 and 63, counted from 0. Keeping 63 QChars would leave its first
    // half alone at the end, so the cut falls back to 62.
    QTest::newRow("a pair at 62-63 gives 62") << QString(62, QLatin1Char('a')) + smiley + QStringLiteral("bb")
                                               << QString(62, QLatin1Char('a'));
    // Here the pair sits at 61 and 62, so 61 + 2 = 63 QChars fit exactly and only the "bb" goes.
    QTest::newRow("a pair at 61-62 stays whole") << QString(61, QLatin1Char('a')) + smiley + QStringLiteral("bb")
                                                  << QString(61, QLatin1Char('a')) + smiley;
    QTest::newRow("empty stays empty") << QString() << QString();
}

// Checks the cut twice: as a function by itself, and in what the backend gets from setToolTip.
void TestTrayIcon::tipCut()
{
    QFETCH(QString, tip);
    QFETCH(QString, shown);
    QCOMPARE(TrayIcon::cutToolTip(tip), shown);
    TrayIcon tray(QPixmap(log16_xpm), QStringLiteral("x"));
    // Needed before the last check, as backend() is null while the icon is hidden.
    tray.show();
    tray.setToolTip(tip);
    QCOMPARE(tray.backend()->toolTip(), shown);
}

void TestTrayIcon::picture()
{
    const QImage img = QPixmap(log16_xpm).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(img.size(), QSize(16, 16));
    QSet<QRgb> colours;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const QRgb p = img.pixel(x, y);
            // Transparent pixels count as one value whatever colour they carry.
            colours.insert(qAlpha(p) == 0 ? 0 : p);
        }
    // qRgb() sets full alpha, so opaque black is 0xFF000000 and stays apart from the 0 that stands
    // for transparent.
    const QSet<QRgb> allowed{0, qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 0, 255)};
    QVERIFY(colours.contains(0));
    QCOMPARE(colours - allowed, QSet<QRgb>());
    QCOMPARE(colours, allowed);
}

void TestTrayIcon::runsWithoutNotificationArea()
{
    // The log is written before the viewer starts, so it has entries from the beginning.
    QVERIFY(viewer::writeFile(m_home->log(), viewer::entries(QStringLiteral("m"), 3)));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform needs no display, and without the bus address the child is not
    // pointed at a session bus where a notification area might be.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZRLOG), {});
    QVERIFY(p.waitForStarted(10000));
    QByteArray err;
    QDeadlineTimer deadline(30000);
    // Also stops when the process ends, so a crash at start fails soon, with its error output, and
    // not after 30 seconds.
    while (!err.contains("No notification area: showing the log window") && !deadline.hasExpired()
           && p.state() == QProcess::Running) {
        p.waitForReadyRead(500);
        err += p.readAllStandardError();
    }
    QVERIFY2(err.contains("No notification area: showing the log window"), err.constData());
    QCOMPARE(p.state(), QProcess::Running);
    // A polite request to end, SIGTERM on Unix; the test asks only that the process is gone within
    // 10 seconds, not for an exit code.
    p.terminate();
    QVERIFY(p.waitForFinished(10000));
}

// Creates the full application object, which the menus and pixmaps used here need.
QTEST_MAIN(TestTrayIcon)
#include "tst_trayicon.moc"
