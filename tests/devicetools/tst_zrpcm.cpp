// The PCM ports setup against zrdevsim: what the widgets show, what OK writes to the
// device and the user store, and the failures.

#include "toolrig.h"

#include <PcmConfImpl.h>

#include <QtTest>

namespace {

using Rig = ToolRig<PcmConfImpl>;

// The columns are ports 0 to 3. CAS 2 on port 2 is neither on nor off for a check box, so it shows
// whether a port was passed through the widgets or left as read.
const QByteArray DefaultConfig = "MF 1 0 1 0\nCRC4 1 1 0 0\nCRC4I 0 1 0 0\nCAS 0 0 2 1\nENCNT 1 0 0 1\nMONTS 5 6 7 8\nAMI 0 1 0 1\n";
const QByteArray DefaultTx = "EN 1 0 1 1\n";
const QByteArray DefaultLi = "EQEN 1 0 0 1\nPRRES 0 1 0 1\nTERM 1 0 1 0\n";

// Gives one string for each port with its eleven values in the order of the keys below. Port 0 of
// the default tables reads "1 1 0 0 1 5 0 1 1 0 1": 5 is its MONTS value, and the 1 two places
// later is its EN value.
QStringList storeLines()
{
    Config store(QStringLiteral("zrpcm"), Config::User);
    QStringList out;
    for (int p = 0; p < 4; ++p) {
        store.setGroup(QStringLiteral("pcm%1").arg(p));
        QStringList v;
        for (const char* k : {"multiframe", "crc4", "crc4i", "cas", "counters", "ts", "linecode", "tx_enabled",
                              "equalizer", "protres", "terminal"})
            v << store.readEntry(QLatin1String(k));
        out << v.join(QLatin1Char(' '));
    }
    return out;
}

} // namespace

// The dialog shows one port at a time while it holds the values of four, so many tests turn on
// when the widgets are stored back: on a port change and on OK. Three device tables are read on
// opening and written on OK, and the user store follows only after a complete write. Faults given
// to start() exercise the ways in which that chain can break.
class TestZrPcm : public QObject {
    Q_OBJECT
private slots:
    // Puts the long timeout back after the tests that lower it, since the environment is shared by
    // the whole process.
    void init() { qputenv("ZR_DEVICE_TIMEOUT_MS", "8000"); }
    void showsPorts();
    void actions_data();
    void actions();
    void portWrapsAndStoresFirst();
    void userSettingsRoundTrip();
    void emptyUserStoreGivesZeros();
    void failedRead_data();
    void failedRead();
    void failedWriteKeepsDialogOpen();
    void silentDeviceAtStartCostsOneTimeout();
    void wrongPasswordAsksAgain();
    void silentDeviceTimesOutOnce();
    void rejectWritesNothing();
};

void TestZrPcm::showsPorts()
{
    Rig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    PcmConfImpl& d = *rig.window;
    QVERIFY(d.isEnabled());
    QVERIFY(d.sendEnabled->isEnabled());
    QVERIFY(d.sendEnabled->isChecked());
    QCOMPARE(d.frameType->currentIndex(), 1);
    QVERIFY(d.crc4->isChecked());
    QVERIFY(!d.crc4i->isChecked());
    QVERIFY(d.errorCounters->isChecked());
    QVERIFY(d.longHaul->isChecked());
    QVERIFY(!d.protres->isChecked());
    QCOMPARE(d.termMode->currentIndex(), 1);
    d.port->setValue(2);
    // On port 2 the send box shows the device's value but cannot be changed by the user.
    QVERIFY(!d.sendEnabled->isEnabled());
    QVERIFY(d.sendEnabled->isChecked());
    QVERIFY(!d.cas->isChecked()); // CAS 2 is not 1
    QCOMPARE(d.frameType->currentIndex(), 1);
    QVERIFY(d.width() >= PcmConf::MinWidth && d.height() >= PcmConf::MinHeight);
    rig.grab(QStringLiteral("zrpcm"));
}

// An action is a comma-separated list of steps: a number selects that port, "all" ticks the
// same-for-all box, "tx" switches sending on, and "none" does nothing. The other columns are the
// exact bytes expected in the three tables after OK.
void TestZrPcm::actions_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QByteArray>("tx");
    QTest::addColumn<QByteArray>("li");
    // Port 2 is never shown here, so its CAS value 2 survives.
    QTest::newRow("OK with no change rewrites each table as it was") << "none" << DefaultConfig << DefaultTx << DefaultLi;
    // Showing a port is enough to change it. Leaving port 2 stores its unticked CAS box as 0 in
    // place of 2, and EN goes from "1 0 1 1" to "1 0 0 0".
    QTest::newRow("port 2, then 3, then OK switches TX off on both")
        << "2,3" << QByteArray("MF 1 0 1 0\nCRC4 1 1 0 0\nCRC4I 0 1 0 0\nCAS 0 0 0 1\nENCNT 1 0 0 1\nMONTS 5 6 7 8\nAMI 0 1 0 1\n")
        << QByteArray("EN 1 0 0 0\n") << DefaultLi;
    // The values of port 0 are copied to the others, except MONTS and AMI, which stay individual.
    // Sending is copied to port 1 only and goes off on ports 2 and 3.
    QTest::newRow("same for all on port 0")
        << "all"
        << QByteArray("MF 1 1 1 1\nCRC4 1 1 1 1\nCRC4I 0 0 0 0\nCAS 0 0 0 0\nENCNT 1 1 1 1\nMONTS 5 6 7 8\nAMI 0 1 0 1\n")
        << QByteArray("EN 1 1 0 0\n") << QByteArray("EQEN 1 1 1 1\nPRRES 0 0 0 0\nTERM 1 1 1 1\n");
    // Port 2 is the source now, so its CRC4 0 and TERM 1 spread to the others. Its send state does
    // not: ports 0 and 1 keep 1 and 0.
    QTest::newRow("same for all on port 2 keeps TX of ports 0 and 1")
        << "2,all"
        << QByteArray("MF 1 1 1 1\nCRC4 0 0 0 0\nCRC4I 0 0 0 0\nCAS 0 0 0 0\nENCNT 0 0 0 0\nMONTS 5 6 7 8\nAMI 0 1 0 1\n")
        << QByteArray("EN 1 0 0 0\n") << QByteArray("EQEN 0 0 0 0\nPRRES 0 0 0 0\nTERM 1 1 1 1\n");
    // Ports 2 and 3 are not visited, so their EN values remain 1.
    QTest::newRow("TX on port 1") << "1,tx" << DefaultConfig << QByteArray("EN 1 1 1 1\n") << DefaultLi;
}

void TestZrPcm::actions()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, config);
    QFETCH(QByteArray, tx);
    QFETCH(QByteArray, li);
    Rig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    PcmConfImpl& d = *rig.window;
    // The steps run from left to right, so "2,all" selects the source port before it ticks the
    // box.
    for (const QString& step : action.split(QLatin1Char(','))) {
        if (step == QLatin1String("all"))
            d.sameForAll->setChecked(true);
        else if (step == QLatin1String("tx"))
            d.sendEnabled->setChecked(true);
        else if (step != QLatin1String("none"))
            d.port->setValue(step.toInt());
    }
    d.okButton->click();
    QCOMPARE(rig.boxes(), QStringList());
    QVERIFY(!d.isVisible());
    QCOMPARE(rig.device.readDeviceFile(QStringLiteral("pcm/config")), config);
    QCOMPARE(rig.device.readDeviceFile(QStringLiteral("pcm/txconfig")), tx);
    QCOMPARE(rig.device.readDeviceFile(QStringLiteral("pcm/liconfig")), li);
    // Each table is posted once, even when its content did not change.
    QCOMPARE(rig.posts().size(), 3);
}

// Walks over the wrap in both directions, 3 to 0 and back. Each change of port has to store the
// old port before it loads the new one, or the tick set on port 3 would be lost.
void TestZrPcm::portWrapsAndStoresFirst()
{
    Rig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    PcmConfImpl& d = *rig.window;
    d.port->setValue(3);
    d.crc4->setChecked(true);
    d.port->stepUp();
    QCOMPARE(d.port->value(), 0);
    QVERIFY(d.sendEnabled->isEnabled());
    QVERIFY(d.crc4->isChecked());
    d.crc4->setChecked(false);
    d.port->stepDown();
    QCOMPARE(d.port->value(), 3);
    QVERIFY(d.crc4->isChecked());
    d.okButton->click();
    QCOMPARE(rig.device.readDeviceFile(QStringLiteral("pcm/config")).split('\n').at(1), QByteArray("CRC4 0 1 0 1"));
}

void TestZrPcm::userSettingsRoundTrip()
{
    Rig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    rig.window->port->setValue(1);
    rig.window->sendEnabled->setChecked(true);
    rig.window->okButton->click();
    QVERIFY(!rig.window->isVisible());
    // Port 1 has its new send state 1 as the eighth value. Port 2 was never shown and still has
    // CAS 2.
    QCOMPARE(storeLines(), (QStringList{"1 1 0 0 1 5 0 1 1 0 1", "0 1 1 0 0 6 1 1 0 1 0", "1 0 0 2 0 7 0 1 0 0 1",
                                        "0 0 0 1 1 8 1 1 1 1 0"}));
    const QByteArray config = rig.device.readDeviceFile(QStringLiteral("pcm/config"));
    // The device changes; "load user settings" puts the saved values back.
    rig.device.writeFile(QStringLiteral("procroot/pcm/config"),
                         "MF 0 0 0 0\nCRC4 0 0 0 0\nCRC4I 0 0 0 0\nCAS 0 0 0 0\nENCNT 0 0 0 0\nMONTS 1 1 1 1\nAMI 1 1 1 1\n");
    rig.device.writeFile(QStringLiteral("procroot/pcm/txconfig"), "EN 0 0 0 0\n");
    QVERIFY(rig.open());
    // Opening shows the device's values; the saved ones come in only through the button.
    QVERIFY(!rig.window->crc4->isChecked());
    rig.window->userSettingButton->click();
    QVERIFY(rig.window->crc4->isChecked());
    rig.window->okButton->click();
    // The button must restore all four ports, not just the one on display, including MONTS and
    // AMI.
    QCOMPARE(rig.device.readDeviceFile(QStringLiteral("pcm/config")), config);
    QCOMPARE(rig.device.readDeviceFile(QStringLiteral("pcm/txconfig")), QByteArray("EN 1 1 1 1\n"));
}

// With nothing saved, loading the user settings does not keep the device's values: each entry
// becomes 0, and OK then writes those zeros.
void TestZrPcm::emptyUserStoreGivesZeros()
{
    Rig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    PcmConfImpl& d = *rig.window;
    d.userSettingButton->click();
    for (QCheckBox* b : {d.sendEnabled, d.crc4, d.crc4i, d.cas, d.errorCounters, d.longHaul, d.protres})
        QVERIFY2(!b->isChecked(), qPrintable(b->objectName()));
    QCOMPARE(d.frameType->currentIndex(), 0);
    QCOMPARE(d.termMode->currentIndex(), 0);
    d.okButton->click();
    QCOMPARE(rig.device.readDeviceFile(QStringLiteral("pcm/config")),
             QByteArray("MF 0 0 0 0\nCRC4 0 0 0 0\nCRC4I 0 0 0 0\nCAS 0 0 0 0\nENCNT 0 0 0 0\nMONTS 0 0 0 0\nAMI 0 0 0 0\n"));
}

// The reason starts with the path and ": ", as the box shows it. In the last row the path appears
// twice, since the parser's message names the file as well.
void TestZrPcm::failedRead_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes"); // empty: the file is removed
    QTest::addColumn<QString>("reason");
    QTest::newRow("txconfig removed") << "pcm/txconfig" << QByteArray()
                                      << "/proc/zr/pcm/txconfig: device answered 404 Not Found: no such device file";
    QTest::newRow("MF missing") << "pcm/config" << QByteArray("CRC4 1 1 0 0\nCRC4I 0 1 0 0\nCAS 0 0 2 1\nENCNT 1 0 0 1\nMONTS 5 6 7 8\nAMI 0 1 0 1\n")
                                << "/proc/zr/pcm/config: missing key MF in /proc/zr/pcm/config";
    // The bad first line is what gets reported, although PRRES and TERM are missing too.
    QTest::newRow("five values") << "pcm/liconfig" << QByteArray("EQEN 1 0 0 1 1\n")
                                 << "/proc/zr/pcm/liconfig: /proc/zr/pcm/liconfig line 1: 5 values, expected 4";
}

void TestZrPcm::failedRead()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    Rig rig;
    QVERIFY(rig.start());
    if (bytes.isEmpty())
        QVERIFY(QFile::remove(rig.device.procRoot() + QLatin1Char('/') + file));
    else
        rig.device.writeFile(QStringLiteral("procroot/") + file, bytes);
    const QString path = QStringLiteral("/proc/zr/") + file;
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("cannot read ") + path));
    // The log warning has no path prefix. For "/proc/zr/pcm/config", 19 characters long, mid(21)
    // also skips the colon and space and leaves "missing key MF in ...".
    QTest::ignoreMessage(QtWarningMsg, qPrintable(reason.mid(path.size() + 2)));
    QVERIFY(!rig.open());
    // One unreadable table disables the whole dialog, so OK cannot write back values that were
    // never read.
    QVERIFY(!rig.window->isEnabled());
    QCOMPARE(rig.boxes(), QStringList{"error Warning|" + reason});
    QCOMPARE(rig.posts(), QStringList());
}

void TestZrPcm::failedWriteKeepsDialogOpen()
{
    Rig rig;
    // The "@1" limits the fault to the first POST; the later ones succeed, as the list below
    // shows.
    QVERIFY(rig.start({"proc-post:status=500@1"}));
    QVERIFY(rig.open());
    rig.window->okButton->click();
    QCOMPARE(rig.boxes(),
             QStringList{"error Warning|/proc/zr/pcm/config: device answered 500 Internal Server Error: fault"});
    QVERIFY(rig.window->isVisible());
    QVERIFY(rig.window->isEnabled());
    QVERIFY(!QFile::exists(rig.env.configDir() + QStringLiteral("/zr/zrpcm.conf")));
    // The other two tables were written; the store was not.
    QCOMPARE(rig.posts(), (QStringList{"POST /cgi-bin/proc.cgi?path=/proc/zr/pcm/config 500",
                                       "POST /cgi-bin/proc.cgi?path=/proc/zr/pcm/txconfig 200",
                                       "POST /cgi-bin/proc.cgi?path=/proc/zr/pcm/liconfig 200"}));
    // A second OK must send the three tables again, not just the one that failed. mid(3) skips the
    // requests of the first attempt.
    rig.window->okButton->click();
    QVERIFY(!rig.window->isVisible());
    QCOMPARE(rig.posts().mid(3).filter(QStringLiteral(" 200")).size(), 3);
    QVERIFY(QFile::exists(rig.env.configDir() + QStringLiteral("/zr/zrpcm.conf")));
}

// Once the first read times out, the device is not asked for the other two tables, yet the box
// gives the same reason for each. The user waits 300 ms instead of 900.
void TestZrPcm::silentDeviceAtStartCostsOneTimeout()
{
    qputenv("ZR_DEVICE_TIMEOUT_MS", "300");
    Rig rig;
    QVERIFY(rig.start({"any:silent"}));
    QVERIFY(!rig.open());
    QVERIFY(!rig.window->isEnabled());
    const QString why = QStringLiteral(": device did not answer within 300 ms");
    QCOMPARE(rig.boxes(), QStringList{"error Warning|/proc/zr/pcm/config" + why + "\n/proc/zr/pcm/txconfig" + why
                                      + "\n/proc/zr/pcm/liconfig" + why});
    QCOMPARE(rig.requests(), QStringList{"GET /cgi-bin/proc.cgi?path=/proc/zr/pcm/config silent"});
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestZrPcm::wrongPasswordAsksAgain()
{
    Rig rig(false);
    QVERIFY(rig.start());
    // No password is queued yet, so opening has to work without a login; it is the write that
    // needs one.
    QVERIFY(rig.open());
    rig.passwords << QStringLiteral("guess");
    rig.window->port->setValue(1);
    rig.window->sendEnabled->setChecked(true);
    rig.window->okButton->click();
    QCOMPARE(rig.boxes().size(), 1);
    QVERIFY(rig.boxes().first().contains(QStringLiteral("device refused the login: bad credentials")));
    QVERIFY(rig.window->isVisible());
    // The refused login must leave the device as it was.
    QCOMPARE(rig.device.readDeviceFile(QStringLiteral("pcm/txconfig")), DefaultTx);
    rig.passwords << QStringLiteral("secret");
    rig.window->okButton->click();
    QVERIFY(!rig.window->isVisible());
    // Two prompts in all, one for each OK. Had the refused password been kept, the second OK would
    // have failed without asking.
    QCOMPARE(rig.prompts.filter(QStringLiteral("password ")).size(), 2);
    QCOMPARE(rig.device.readDeviceFile(QStringLiteral("pcm/txconfig")), QByteArray("EN 1 1 1 1\n"));
}

void TestZrPcm::silentDeviceTimesOutOnce()
{
    Rig rig;
    QVERIFY(rig.start({"proc-post:silent"}));
    QVERIFY(rig.open());
    // Lowered after opening, so the normal reads are not held to 300 ms.
    qputenv("ZR_DEVICE_TIMEOUT_MS", "300");
    rig.window->okButton->click();
    QCOMPARE(rig.boxes().size(), 1);
    QVERIFY(rig.boxes().first().contains(QStringLiteral("device did not answer within 300 ms")));
    QVERIFY(rig.window->isEnabled());
    QVERIFY(rig.window->isVisible());
    // A timeout stops the remaining writes, unlike a status 500, after which the other tables are
    // still tried. That keeps the wait to a single timeout.
    QCOMPARE(rig.posts(), QStringList{"POST /cgi-bin/proc.cgi?path=/proc/zr/pcm/config silent"});
}

// The tick is set only in the dialog. Rejecting drops it without a request to the device or a new
// store file.
void TestZrPcm::rejectWritesNothing()
{
    Rig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.open());
    rig.window->crc4i->setChecked(true);
    rig.window->reject();
    QVERIFY(!rig.window->isVisible());
    QCOMPARE(rig.device.readDeviceFile(QStringLiteral("pcm/config")), DefaultConfig);
    QCOMPARE(rig.posts(), QStringList());
    QVERIFY(!QFile::exists(rig.env.configDir() + QStringLiteral("/zr/zrpcm.conf")));
}

// Creates the QApplication behind the dialog's widgets and the override cursor checked above.
QTEST_MAIN(TestZrPcm)
#include "tst_zrpcm.moc"
