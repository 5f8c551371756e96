// Device-file formats, the device address check and the request signature.

#include <DeviceAddress.h>
#include <DeviceFiles.h>
#include <ProcData.h>
#include <RCLogin.h>
#include <devicefixture.h>

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QtTest>

using namespace ZrProc;

class TestDeviceFiles : public QObject {
    Q_OBJECT
private slots:
    void table_data();
    void table();
    void tableFailureKeepsOldRows();
    void defaultDeviceRoundTrip_data();
    void defaultDeviceRoundTrip();
    void prefixesAndBitFlipsEndCleanly();
    void info_data();
    void info();
    void valueEdges();
    void address_data();
    void address();
    void macMatchesDocumentedVector();
};

void TestDeviceFiles::table_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QByteArray>("formatted");
    const QString p = QStringLiteral("/proc/zr/pcm/config");
    QTest::newRow("canonical") << QByteArray("A 1 2 3 4\nB 0 0 0 -1\n") << QString()
                               << QByteArray("A 1 2 3 4\nB 0 0 0 -1\n");
    QTest::newRow("tabs, runs of blanks, CR, no final LF")
        << QByteArray("A\t1  2 3\t4\r\n\nB 5 6 7 8") << QString() << QByteArray("A 1 2 3 4\nB 5 6 7 8\n");
    QTest::newRow("empty file") << QByteArray() << QString() << QByteArray();
    QTest::newRow("int32 limits") << QByteArray("K -2147483648 2147483647 0 0\n") << QString()
                                  << QByteArray("K -2147483648 2147483647 0 0\n");
    QTest::newRow("three values") << QByteArray("A 1 2 3 4\nB 1 2 3\n") << p + " line 2: 3 values, expected 4"
                                  << QByteArray();
    QTest::newRow("five values") << QByteArray("B 1 2 3 4 5\n") << p + " line 1: 5 values, expected 4"
                                 << QByteArray();
    QTest::newRow("not a number") << QByteArray("B 1 x 3 4\n") << p + " line 1: bad value \"x\"" << QByteArray();
    QTest::newRow("plus sign") << QByteArray("B 1 +2 3 4\n") << p + " line 1: bad value \"+2\"" << QByteArray();
    QTest::newRow("over int32") << QByteArray("B 1 2147483648 3 4\n") << p + " line 1: bad value \"2147483648\""
                                << QByteArray();
    QTest::newRow("lower-case key") << QByteArray("\nmf 1 2 3 4\n") << p + " line 2: bad key \"mf\"" << QByteArray();
    QTest::newRow("key of 33 characters") << QByteArray("A" + QByteArray(32, 'B') + " 1 2 3 4\n")
                                          << p + " line 1: bad key \"A" + QString(32, QLatin1Char('B')) + "\""
                                          << QByteArray();
    QTest::newRow("duplicate") << QByteArray("A 1 2 3 4\nA 1 2 3 4\n") << p + " line 2: duplicate key A"
                               << QByteArray();
    QTest::newRow("line of 257 bytes") << QByteArray("A 1 2 3 4" + QByteArray(248, ' ') + "\n")
                                       << p + " line 1: line longer than 256 bytes" << QByteArray();
    QByteArray many;
    for (int i = 0; i < 65; ++i)
        many += "K" + QByteArray::number(i) + " 0 0 0 0\n";
    QTest::newRow("65 keys") << many << p + " line 65: more than 64 keys" << QByteArray();
    QTest::newRow("64 keys") << many.left(many.indexOf("K64")) << QString()
                             << many.left(many.indexOf("K64"));
}

void TestDeviceFiles::table()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QFETCH(QByteArray, formatted);
    QString why;
    const std::optional<Table> t = parseTable(bytes, QStringLiteral("/proc/zr/pcm/config"), &why);
    QCOMPARE(why, error);
    QCOMPARE(t.has_value(), error.isEmpty());
    if (t)
        QCOMPARE(formatTable(*t), formatted);
}

void TestDeviceFiles::tableFailureKeepsOldRows()
{
    // No device configured: the read fails and the rows set before stay.
    ProcData d;
    d.setValue(QStringLiteral("EN"), 2, 7);
    QVERIFY(!d.readData(QStringLiteral("/proc/zr/pcm/txconfig")));
    QVERIFY(d.errorString().startsWith(QStringLiteral("device address not configured")));
    QCOMPARE(d.getValue(QStringLiteral("EN"), 2), 7L);
}

void TestDeviceFiles::defaultDeviceRoundTrip_data()
{
    QTest::addColumn<QString>("file");
    for (const char* f : {"pcm/config", "pcm/txconfig", "pcm/liconfig", "hdlc/config"})
        QTest::newRow(f) << QString::fromLatin1(f);
}

void TestDeviceFiles::defaultDeviceRoundTrip()
{
    QFETCH(QString, file);
    const QByteArray bytes = DeviceFixture::defaultDeviceFile(file);
    QVERIFY(!bytes.isEmpty());
    QString why;
    const std::optional<Table> t = parseTable(bytes, file, &why);
    QVERIFY2(t, qPrintable(why));
    QCOMPARE(formatTable(*t), bytes);
}

void TestDeviceFiles::prefixesAndBitFlipsEndCleanly()
{
    QRandomGenerator rng(23);
    for (const char* f : {"pcm/config", "hdlc/config", "info"}) {
        const QByteArray bytes = DeviceFixture::defaultDeviceFile(QLatin1String(f));
        QList<QByteArray> cases;
        for (qsizetype n = 0; n <= bytes.size(); ++n)
            cases << bytes.left(n);
        for (int i = 0; i < 400; ++i) {
            QByteArray b = bytes;
            const int bit = rng.bounded(static_cast<int>(b.size() * 8));
            b[bit / 8] = static_cast<char>(b[bit / 8] ^ (1 << (bit % 8)));
            cases << b;
        }
        for (const QByteArray& b : std::as_const(cases)) {
            QString why;
            const std::optional<Table> t = parseTable(b, QStringLiteral("x"), &why);
            QCOMPARE(t.has_value(), why.isEmpty());
            if (t) {
                // What parses formats to a canonical text that parses to the same rows.
                const std::optional<Table> again = parseTable(formatTable(*t), QStringLiteral("x"), &why);
                QVERIFY(again);
                QCOMPARE(formatTable(*again), formatTable(*t));
            }
            for (const QString& v : parseInfo(b))
                QVERIFY(v.size() <= MaxInfoValueChars);
        }
    }
}

void TestDeviceFiles::info_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("values"); // SLEEVE_VER, FPGA_VER, FPGA_TYPE, DRV_VER, LIU_VER
    QTest::newRow("default device") << DeviceFixture::defaultDeviceFile(QStringLiteral("info"))
                                    << QStringList{"2.1", "1.07", "bert", "3.4.2", "0x15"};
    QTest::newRow("blanks, CR, control characters, unknown key, duplicate")
        << QByteArray("SLEEVE_VER \t 2.1 beta  \r\nX_VER 9\nFPGA_VER 1\x01.0\x7f"
                      "7\nFPGA_VER 2\nFPGA_TYPE weird\n")
        << QStringList{"2.1 beta", "1.07", "weird", "", ""};
    QTest::newRow("a key with no value") << QByteArray("DRV_VER\nLIU_VER   \n") << QStringList{"", "", "", "", ""};
    QTest::newRow("300 characters cut to 200")
        << QByteArray("LIU_VER " + QByteArray(300, 'v') + "\n")
        << QStringList{"", "", "", "", QString(200, QLatin1Char('v'))};
}

void TestDeviceFiles::info()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, values);
    const QMap<QString, QString> info = parseInfo(bytes);
    QStringList got;
    for (const char* k : {"SLEEVE_VER", "FPGA_VER", "FPGA_TYPE", "DRV_VER", "LIU_VER"})
        got << info.value(QLatin1String(k));
    QCOMPARE(got, values);
    for (const QString& k : info.keys())
        QVERIFY(infoKeys().contains(k));
}

void TestDeviceFiles::valueEdges()
{
    ProcData d;
    bool ok = true;
    QCOMPARE(d.getValue(QStringLiteral("EN"), 0, &ok), 0L);
    QVERIFY(!ok);
    d.setValue(QStringLiteral("EN"), 3, 9);
    QCOMPARE(d.getValue(QStringLiteral("EN"), 3, &ok), 9L);
    QVERIFY(ok);
    QCOMPARE(d.getValue(QStringLiteral("EN"), 0, &ok), 0L);
    QVERIFY(ok);
    QCOMPARE(d.getValue(QStringLiteral("EN"), 4, &ok), 0L);
    QVERIFY(!ok);
    QTest::ignoreMessage(QtWarningMsg, "ProcData::setValue: index 4 of EN is above 3; ignored");
    d.setValue(QStringLiteral("EN"), 4, 5);
    d.setValue(QStringLiteral("PO"), 1, -1);
    QVERIFY(d.hasKey(QStringLiteral("PO")));
    QCOMPARE(d.getValue(QStringLiteral("PO"), 1), -1L);
    QVERIFY(!d.hasKey(QStringLiteral("TS")));
}

void TestDeviceFiles::address_data()
{
    QTest::addColumn<QString>("hostname");
    QTest::addColumn<QString>("base"); // null: invalid
    QTest::newRow("proc.cgi") << "http://dev:8080/cgi-bin/proc.cgi" << "http://dev:8080/cgi-bin/fpgacfg.cgi";
    QTest::newRow("the dot matches any character") << "http://dev/cgi-bin/procXcgi" << "http://dev/cgi-bin/fpgacfg.cgi";
    QTest::newRow("myproc.cgi") << "http://dev/myproc.cgi" << "http://dev/myfpgacfg.cgi";
    QTest::newRow("upper-case scheme") << "HTTPS://h/proc.cgi" << "HTTPS://h/fpgacfg.cgi";
    QTest::newRow("empty") << "" << QString();
    QTest::newRow("not ending in proc.cgi") << "http://dev/cgi-bin/info.cgi" << QString();
    QTest::newRow("a query after proc.cgi") << "http://dev/proc.cgi?x=1" << QString();
    QTest::newRow("a final LF") << "http://dev/proc.cgi\n" << QString();
    QTest::newRow("ftp") << "ftp://dev/proc.cgi" << QString();
    QTest::newRow("file") << "file:///srv/proc.cgi" << QString();
    QTest::newRow("user info") << "http://op:secret@dev/proc.cgi" << QString();
    QTest::newRow("no host") << "http:///proc.cgi" << QString();
    QTest::newRow("the tail inside a query") << "http://dev/?a=proc.cgi" << QString();
}

void TestDeviceFiles::address()
{
    QFETCH(QString, hostname);
    QFETCH(QString, base);
    QCOMPARE(fpgaBase(hostname), base);
    QCOMPARE(addressError(hostname).isEmpty(), !base.isNull());
    if (hostname.isEmpty())
        QCOMPARE(addressError(hostname),
                 QStringLiteral("device address not configured (store libzrprocremote, group host, entry hostname)"));
    else if (base.isNull())
        QVERIFY(addressError(hostname).startsWith(QStringLiteral("invalid device address: ")));
}

void TestDeviceFiles::macMatchesDocumentedVector()
{
    // The vector of docs/device-http.md, computed there with python3's hmac and hashlib.
    const QByteArray body = "EN 1 1 1 1\n";
    const QByteArray hash = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
    QCOMPARE(hash, QByteArray("d518993ceccbb25371bc89450a7f56af8f0c5158e32c2e2e21389d2f664ddb08"));
    const QByteArray message = "00112233445566778899aabbccddeeff WRITE /proc/zr/pcm/txconfig " + hash;
    QCOMPARE(RCLogin::mac(message, QStringLiteral("secret")),
             QByteArray("1d04d1154b520a4d1c67fd077a2ffec4622b82222556f3217eb5f4037ebb703f"));
    const QByteArray mode = "00112233445566778899aabbccddeeff MODE jitt "
        + QCryptographicHash::hash(QByteArray(), QCryptographicHash::Sha256).toHex();
    QCOMPARE(RCLogin::mac(mode, QStringLiteral("secret")),
             QByteArray("766e8761e743676b331a87707b40865b97411baf1971b6a4db2c4dc647f71bfa"));
}

QTEST_GUILESS_MAIN(TestDeviceFiles)
#include "tst_devicefiles.moc"
