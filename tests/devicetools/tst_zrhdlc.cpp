// The HDLC links setup against zrdevsim: rows, OK, names in the store and failures.

#include "toolrig.h"

#include <LinksConfImpl.h>

#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

namespace {

using Rig = ToolRig<LinksConfImpl>;

// The columns are links 0 to 3. Two values are there to be corrected: link 1 has port 3 but is not
// enabled, and link 3 has time slot 40, which is out of range.
const QByteArray DefaultHdlc = "EN 1 0 1 1\nPO 2 3 0 1\nTS 16 5 31 40\nFK 0 1 0 1\n";

// The name must be that of an existing child, such as "PO0" for link 0, because the callers use
// the pointer without a check.
QSpinBox* spin(QWidget* w, const QString& name)
{
    return w->findChild<QSpinBox*>(name);
}

QLineEdit* nameEdit(QWidget* w, int link)
{
    return w->findChild<QLineEdit*>(QStringLiteral("name%1").arg(link));
}

} // namespace

// The tests drive the dialog through its named child widgets, then compare the device file, the
// recorded POST requests and the user's "zr" store. The order under test is device first, store
// second: the store may change only once the device has taken the new setup.
class TestZrHdlc : public QObject {
    Q_OBJECT
private slots:
    void init() { qputenv("ZR_DEVICE_TIMEOUT_MS", "8000"); }
    void showsLinks();
    void disableLinkThenOk();
    void cancelWritesNothing();
    void failedReadDisablesTabAndOk();
    void failedWriteKeepsDialogOpen();
    void namesComeBack();
    void spinBoxesWrap();
    void closeDuringReadWaitsForIt();
};

void TestZrHdlc::closeDuringReadWaitsForIt()
{
    Rig rig;
    QVERIFY(rig.start({"proc-get:delay=800"}));
    // Built by hand instead of with open(), because the test has to act while the read is still
    // running. The spy must exist before show(), or an early signal would be lost.
    rig.window = std::make_unique<LinksConfImpl>();
    QSignalSpy read(rig.window.get(), &LinksConfImpl::deviceRead);
    rig.window->show();
    bool visibleAfterClose = false;
    // 300 ms lies well inside the 800 ms by which the device delays its answer.
    QTimer::singleShot(300, rig.window.get(), [&] {
        rig.window->close();
        visibleAfterClose = rig.window->isVisible();
    });
    QVERIFY(read.wait(20000));
    // The first argument of the first signal tells whether the read succeeded; a pending close
    // must not turn it into a failure.
    QVERIFY(read.first().first().toBool());
    QVERIFY(visibleAfterClose);
    QTRY_VERIFY(!rig.window->isVisible());
    QCOMPARE(rig.posts(), QStringList());
}

void TestZrHdlc::showsLinks()
{
    Rig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    QWidget* w = rig.window.get();
    QCOMPARE(spin(w, "PO0")->value(), 2);
    // EN is 0 for link 1, so its port 3 is not shown; -1 stands for a disabled link and is
    // displayed as a word.
    QCOMPARE(spin(w, "PO1")->value(), -1);
    QCOMPARE(spin(w, "PO1")->text(), QStringLiteral("disabled"));
    QCOMPARE(spin(w, "TS0")->value(), 16);
    QCOMPARE(spin(w, "TS3")->value(), 31); // 40 is brought into range
    QCOMPARE(spin(w, "FK1")->value(), 1);
    QVERIFY(!rig.window->userSettingButton->isVisible());
    QVERIFY(w->width() >= LinksConf::MinWidth && w->height() >= LinksConf::MinHeight);
    rig.grab(QStringLiteral("zrhdlc"));
}

void TestZrHdlc::disableLinkThenOk()
{
    Rig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    spin(rig.window.get(), "PO2")->setValue(-1);
    rig.window->okButton->click();
    QCOMPARE(rig.boxes(), QStringList());
    QVERIFY(!rig.window->isVisible());
    QCOMPARE(rig.device.readDeviceFile(QStringLiteral("hdlc/config")),
             QByteArray("EN 1 0 0 1\nPO 2 1 2 1\nTS 16 5 31 31\nFK 0 1 0 1\n"));
    Config store(QStringLiteral("zr"), Config::User);
    store.setGroup(QStringLiteral("link2"));
    // Unlike the device file, the store keeps -1 for a disabled link.
    QCOMPARE(store.readEntry(QStringLiteral("pcm")), QStringLiteral("-1"));
    QCOMPARE(store.readEntry(QStringLiteral("ts")), QStringLiteral("31"));
    store.setGroup(QStringLiteral("link0"));
    QCOMPARE(store.readEntry(QStringLiteral("pcm")), QStringLiteral("2"));
    QCOMPARE(store.readEntry(QStringLiteral("fisu_killer")), QStringLiteral("0"));
}

void TestZrHdlc::cancelWritesNothing()
{
    Rig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    spin(rig.window.get(), "PO0")->setValue(0);
    rig.window->cancelButton->click();
    QVERIFY(!rig.window->isVisible());
    // Even an OK without changes would alter this file, port 3 to 1 and slot 40 to 31, so equal
    // bytes show that nothing was written.
    QCOMPARE(rig.device.readDeviceFile(QStringLiteral("hdlc/config")), DefaultHdlc);
    QCOMPARE(rig.posts(), QStringList());
    QVERIFY(!QFile::exists(rig.env.configDir() + QStringLiteral("/zr/zr.conf")));
}

void TestZrHdlc::failedReadDisablesTabAndOk()
{
    Rig rig;
    QVERIFY(rig.start());
    rig.device.writeFile(QStringLiteral("procroot/hdlc/config"), "EN 1 0 1 1\nPO 2 3 0 1\nTS 16 5 31 40\n");
    // An announced message that never comes fails the test, so both warnings are required, not
    // just tolerated.
    QTest::ignoreMessage(QtWarningMsg, "cannot read /proc/zr/hdlc/config");
    QTest::ignoreMessage(QtWarningMsg, "missing key FK in /proc/zr/hdlc/config");
    QVERIFY(!rig.open());
    // With one key missing the whole read counts as failed. Cancel must remain usable as the way
    // out.
    QVERIFY(!rig.window->tab->isEnabled());
    QVERIFY(!rig.window->okButton->isEnabled());
    QVERIFY(rig.window->cancelButton->isEnabled());
    QCOMPARE(rig.boxes(),
             QStringList{"error Warning|/proc/zr/hdlc/config: missing key FK in /proc/zr/hdlc/config"});
    rig.window->cancelButton->click();
    QVERIFY(!rig.window->isVisible());
    QCOMPARE(rig.posts(), QStringList());
}

void TestZrHdlc::failedWriteKeepsDialogOpen()
{
    Rig rig;
    QVERIFY(rig.start({"proc-post:status=500"}));
    QVERIFY(rig.open());
    rig.window->okButton->click();
    QCOMPARE(rig.boxes(),
             QStringList{"error Warning|/proc/zr/hdlc/config: device answered 500 Internal Server Error: fault"});
    QVERIFY(rig.window->isVisible());
    QVERIFY(rig.window->isEnabled());
    // The store is left alone when the device refuses the data, so the two cannot drift apart.
    QVERIFY(!QFile::exists(rig.env.configDir() + QStringLiteral("/zr/zr.conf")));
}

// The device file has no place for link names, so they can come back only from the user store.
void TestZrHdlc::namesComeBack()
{
    Rig rig;
    QVERIFY(rig.start());
    {
        // These entries do not belong to the dialog. They must still be there after two saves, so
        // saving may not rewrite the file from scratch.
        Config store(QStringLiteral("zr"), Config::User);
        store.setGroup(QStringLiteral("group0"));
        store.writeEntry(QStringLiteral("codec"), QStringLiteral("SS7/ISUP"));
        store.setGroup(QStringLiteral("main"));
        store.writeEntry(QStringLiteral("groups"), 1);
        QVERIFY(store.sync());
    }
    QVERIFY(rig.open());
    nameEdit(rig.window.get(), 0)->setText(QStringLiteral("sig A"));
    rig.window->okButton->click();
    QVERIFY(!rig.window->isVisible());
    QVERIFY(rig.open());
    QCOMPARE(nameEdit(rig.window.get(), 0)->text(), QStringLiteral("sig A"));
    rig.window->okButton->click();
    QVERIFY(!rig.window->isVisible());
    // A fresh object reads what is really on disk.
    Config store(QStringLiteral("zr"), Config::User);
    store.setGroup(QStringLiteral("link0"));
    QCOMPARE(store.readEntry(QStringLiteral("name")), QStringLiteral("sig A"));
    store.setGroup(QStringLiteral("group0"));
    QCOMPARE(store.readEntry(QStringLiteral("codec")), QStringLiteral("SS7/ISUP"));
    store.setGroup(QStringLiteral("main"));
    QCOMPARE(store.readEntry(QStringLiteral("groups")), QStringLiteral("1"));
}

// Ports run from -1 to 3 and time slots from 1 to 31. A step above the top returns to the bottom,
// so port 3 leads to "disabled" and slot 31 to 1.
void TestZrHdlc::spinBoxesWrap()
{
    Rig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    QSpinBox* po = spin(rig.window.get(), "PO1");
    po->setValue(3);
    po->stepUp();
    QCOMPARE(po->value(), -1);
    po->stepUp();
    QCOMPARE(po->value(), 0);
    QSpinBox* ts = spin(rig.window.get(), "TS2");
    QCOMPARE(ts->value(), 31);
    ts->stepUp();
    QCOMPARE(ts->value(), 1);
}

// Creates the QApplication that the dialog and its child widgets need.
QTEST_MAIN(TestZrHdlc)
#include "tst_zrhdlc.moc"
