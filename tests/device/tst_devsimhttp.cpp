// zrdevsim's HTTP side on its own: routes, the fixed path table, signatures and
// the checks of written tables, spoken to over a raw socket.

#include "devicefixture.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QTcpSocket>
#include <QtTest>

namespace {

// A status of 0 means that no reply came, which no test expects.
struct Reply {
    int status = 0;
    QByteArray body;
};

const QByteArray Proc = "/cgi-bin/proc.cgi";

} // namespace

// Each test builds its own fixture, so written files and spent nonces do not carry over to the
// next test or data row. The tests check the device's files as well as its status, because a
// refusal must also leave the content as it was.
class TestDevsimHttp : public QObject {
    Q_OBJECT
private slots:
    void pathsOutsideTheTable_data();
    void pathsOutsideTheTable();
    void badSignatures_data();
    void badSignatures();
    void expiredNonce();
    void oldestNonceDroppedAfter65();
    void refusedWrites_data();
    void refusedWrites();
    void signedWriteAndSwitch();
    void httpPortNeedsProcRoot();

private:
    Reply request(DeviceFixture& dev, const QByteArray& method, const QByteArray& target,
                  const QByteArray& body = {}, const QByteArray& auth = {});
    QByteArray nonce(DeviceFixture& dev);
    static QByteArray sign(const QByteArray& user, const QByteArray& password, const QByteArray& nonce,
                           const QByteArray& operation, const QByteArray& body);
};

// Sends one request on a new connection and reads until the device closes it. The request is put
// together by hand, so odd paths and broken headers reach the device exactly as the test wrote
// them.
Reply TestDevsimHttp::request(DeviceFixture& dev, const QByteArray& method, const QByteArray& target,
                              const QByteArray& body, const QByteArray& auth)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, dev.httpPort());
    if (!s.waitForConnected(5000))
        return {};
    // Asking for the connection to be closed is what ends the read loop below without waiting for
    // its timeout.
    QByteArray head = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    // With an empty auth the header is left out altogether, which is how the unsigned case is
    // sent.
    if (!auth.isEmpty())
        head += "Authorization: " + auth + "\r\n";
    if (method == "POST")
        head += "Content-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    s.write(head + "\r\n" + body);
    QByteArray in;
    // Five seconds of silence also end the loop, so a withheld reply cannot hang the test.
    while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(5000))
        in += s.readAll();
    in += s.readAll();
    Reply r;
    // The status code follows the 9 characters of "HTTP/1.1 ", so "HTTP/1.1 404 Not Found" gives
    // 404.
    r.status = in.mid(9, 3).toInt();
    r.body = in.mid(in.indexOf("\r\n\r\n") + 4);
    return r;
}

// Asks the device for a new nonce: the 32 characters after "HELLO ". Any other reply gives an
// empty array. Each signed request needs its own, because a nonce is spent by a successful write.
QByteArray TestDevsimHttp::nonce(DeviceFixture& dev)
{
    const Reply r = request(dev, "GET", Proc + "?hello");
    return r.status == 200 && r.body.startsWith("HELLO ") ? r.body.mid(6, 32) : QByteArray();
}

// Builds the header value the device checks. The signed text is the nonce, the operation and the
// hex SHA-256 of the body, parted by spaces; the password is the HMAC key. A change to any of the
// three therefore gives another signature. The user name is sent but not signed.
QByteArray TestDevsimHttp::sign(const QByteArray& user, const QByteArray& password, const QByteArray& nonce,
                                const QByteArray& operation, const QByteArray& body)
{
    const QByteArray message =
        nonce + ' ' + operation + ' ' + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
    return "ZR-HMAC " + user + ' ' + nonce + ' '
        + QMessageAuthenticationCode::hash(message, password, QCryptographicHash::Sha256).toHex();
}

// A single path that is not in the table expects 404, while a missing or repeated parameter
// expects 400.
void TestDevsimHttp::pathsOutsideTheTable_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");
    QTest::newRow("../info") << Proc + "?path=../info" << 404;
    QTest::newRow("../sentinel") << Proc + "?path=../sentinel" << 404;
    QTest::newRow("dot-dot inside") << Proc + "?path=/proc/zr/../../etc/passwd" << 404;
    // Decodes to ../sentinel, so it must be refused just like the plain form above.
    QTest::newRow("encoded dot-dot") << Proc + "?path=%2e%2e%2fsentinel" << 404;
    QTest::newRow("trailing slash") << Proc + "?path=/proc/zr/pcm/config/" << 404;
    QTest::newRow("upper case") << Proc + "?path=/proc/zr/PCM/config" << 404;
    // Both values are the same valid path, which shows that the repetition itself is refused.
    QTest::newRow("two path parameters") << Proc + "?path=/proc/zr/info&path=/proc/zr/info" << 400;
    QTest::newRow("no parameter") << Proc << 400;
    QTest::newRow("another program") << QByteArray("/cgi-bin/other.cgi?path=/proc/zr/info") << 404;
}

void TestDevsimHttp::pathsOutsideTheTable()
{
    QFETCH(QByteArray, target);
    QFETCH(int, status);
    DeviceFixture dev;
    // This file lies beside procroot, so ../sentinel taken from the device's root would reach it.
    dev.writeFile(QStringLiteral("sentinel"), "SENTINEL-TEXT\n");
    QVERIFY(dev.startHttp());
    const Reply r = request(dev, "GET", target);
    QCOMPARE(r.status, status);
    // The body is checked too, since an error status alone would not show that no file content was
    // sent along. The next check looks for text typical of /etc/passwd.
    QVERIFY(!r.body.contains("SENTINEL"));
    QVERIFY(!r.body.contains("root:"));
}

// An unknown user and a wrong password expect the same text, so the reply does not tell them
// apart. The stale text is expected only where the signature itself is correct.
void TestDevsimHttp::badSignatures_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("no header") << "none" << QByteArray("bad credentials\n");
    QTest::newRow("malformed header") << "malformed" << QByteArray("bad credentials\n");
    QTest::newRow("unknown user") << "user" << QByteArray("bad credentials\n");
    QTest::newRow("wrong password") << "mac" << QByteArray("bad credentials\n");
    QTest::newRow("body changed after signing") << "body" << QByteArray("bad credentials\n");
    QTest::newRow("nonce used twice") << "twice" << QByteArray("stale nonce\n");
    QTest::newRow("nonce never given") << "invented" << QByteArray("stale nonce\n");
}

void TestDevsimHttp::badSignatures()
{
    QFETCH(QString, how);
    QFETCH(QByteArray, answer);
    DeviceFixture dev;
    QVERIFY(dev.startHttp());
    const QByteArray before = dev.readDeviceFile(QStringLiteral("pcm/txconfig"));
    const QByteArray target = Proc + "?path=/proc/zr/pcm/txconfig";
    // A well-formed table with the file's one key, EN, so nothing but the signature can be the
    // reason for a refusal.
    const QByteArray body = "EN 0 0 0 0\n";
    const QByteArray op = "WRITE /proc/zr/pcm/txconfig";
    const QByteArray n = nonce(dev);
    QVERIFY(!n.isEmpty());
    // Stays empty for the "none" row, which has no branch below.
    QByteArray auth;
    QByteArray sent = body;
    // Scheme, user and nonce are there, but the signature at the end is missing.
    if (how == "malformed")
        auth = "ZR-HMAC op " + n;
    else if (how == "user")
        auth = sign("nobody", "secret", n, op, body);
    else if (how == "mac")
        auth = sign("op", "guess", n, op, body);
    else if (how == "body") {
        // Signed over one body and sent with another; both are valid tables.
        auth = sign("op", "secret", n, op, body);
        sent = "EN 1 1 1 1\n";
    } else if (how == "twice") {
        // The first write must succeed to spend the nonce. The second is signed correctly for its
        // own body, so only the reuse is left to refuse.
        auth = sign("op", "secret", n, op, "EN 1 1 1 1\n");
        QCOMPARE(request(dev, "POST", target, "EN 1 1 1 1\n", auth).status, 200);
        auth = sign("op", "secret", n, op, body);
    } else if (how == "invented") {
        // Has the length of a real nonce and a matching signature, but the device did not hand it
        // out.
        auth = sign("op", "secret", QByteArray(32, 'a'), op, body);
    }
    // In the "twice" row the file holds the first write; in the others it is still the default.
    const QByteArray expected = how == "twice" ? QByteArray("EN 1 1 1 1\n") : before;
    const Reply r = request(dev, "POST", target, sent, auth);
    QCOMPARE(r.status, 401);
    QCOMPARE(r.body, answer);
    QCOMPARE(dev.readDeviceFile(QStringLiteral("pcm/txconfig")), expected);
}

void TestDevsimHttp::expiredNonce()
{
    DeviceFixture dev;
    QVERIFY(dev.startHttp({}, {"--nonce-seconds", "1"}));
    const QByteArray n = nonce(dev);
    // Waits past the one-second lifetime with 300 ms to spare.
    QTest::qWait(1300);
    const QByteArray body = "EN 0 0 0 0\n";
    const Reply r = request(dev, "POST", Proc + "?path=/proc/zr/pcm/txconfig", body,
                            sign("op", "secret", n, "WRITE /proc/zr/pcm/txconfig", body));
    QCOMPARE(r.status, 401);
    QCOMPARE(r.body, QByteArray("stale nonce\n"));
    QCOMPARE(dev.readDeviceFile(QStringLiteral("pcm/txconfig")), QByteArray("EN 1 0 1 1\n"));
}

// The device keeps 64 nonces. Asking for 65 pushes out the first, so index 0 is refused while
// index 1, now the oldest, still works.
void TestDevsimHttp::oldestNonceDroppedAfter65()
{
    DeviceFixture dev;
    QVERIFY(dev.startHttp());
    QList<QByteArray> nonces;
    for (int i = 0; i < 65; ++i)
        nonces << nonce(dev);
    const QByteArray body = "EN 0 0 0 0\n";
    const QByteArray target = Proc + "?path=/proc/zr/pcm/txconfig";
    const QByteArray op = "WRITE /proc/zr/pcm/txconfig";
    QCOMPARE(request(dev, "POST", target, body, sign("op", "secret", nonces.first(), op, body)).status, 401);
    QCOMPARE(dev.readDeviceFile(QStringLiteral("pcm/txconfig")), QByteArray("EN 1 0 1 1\n"));
    // Also shows that the refused request before it did not use up this nonce.
    QCOMPARE(request(dev, "POST", target, body, sign("op", "secret", nonces[1], op, body)).status, 200);
    QCOMPARE(dev.readDeviceFile(QStringLiteral("pcm/txconfig")), body);
}

void TestDevsimHttp::refusedWrites_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    const QByteArray tx = Proc + "?path=/proc/zr/pcm/txconfig";
    // The path is in the table of files but is not marked as a table, hence 403 and not 404.
    QTest::newRow("info is read-only") << QByteArray("POST") << Proc + "?path=/proc/zr/info"
                                       << QByteArray("FPGA_TYPE hdlc\n") << 403;
    // 1 << 20 is 1048576 bytes.
    QTest::newRow("1 MiB") << QByteArray("POST") << tx << QByteArray(1 << 20, 'A') << 413;
    // Three values where a row needs four.
    QTest::newRow("malformed table") << QByteArray("POST") << tx << QByteArray("EN 1 0 1\n") << 400;
    QTest::newRow("lower-case key") << QByteArray("POST") << tx << QByteArray("en 1 0 1 1\n") << 400;
    // Both rows are well formed, but XX is not a key of the file being replaced.
    QTest::newRow("changed key set") << QByteArray("POST") << tx << QByteArray("EN 1 0 1 1\nXX 0 0 0 0\n") << 400;
    QTest::newRow("fpgacfg bad mode") << QByteArray("GET") << QByteArray("/cgi-bin/fpgacfg.cgi?mode=fast")
                                      << QByteArray() << 400;
    QTest::newRow("fpgacfg no mode") << QByteArray("GET") << QByteArray("/cgi-bin/fpgacfg.cgi") << QByteArray()
                                     << 400;
    // The mode is valid, so the method is what gets refused: switching is done with GET.
    QTest::newRow("POST to fpgacfg") << QByteArray("POST") << QByteArray("/cgi-bin/fpgacfg.cgi?mode=hdlc")
                                     << QByteArray() << 405;
    QTest::newRow("PUT to proc.cgi") << QByteArray("PUT") << tx << QByteArray("EN 1 1 1 1\n") << 405;
}

// Every request carries a signature that fits its target and body, so the expected status comes
// from the check under test and not from a 401.
void TestDevsimHttp::refusedWrites()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    DeviceFixture dev;
    QVERIFY(dev.startHttp());
    const QByteArray tx = dev.readDeviceFile(QStringLiteral("pcm/txconfig"));
    const QByteArray info = dev.readDeviceFile(QStringLiteral("info"));
    const QUrl url(QString::fromLatin1(target));
    const QString path = QUrlQuery(url).queryItemValue(QStringLiteral("path"));
    const QString mode = QUrlQuery(url).queryItemValue(QStringLiteral("mode"));
    // The operation is rebuilt from the target: mode=fast gives "MODE fast", and a missing mode
    // gives "MODE " with nothing after it. The path is compared without the query.
    const QByteArray op = url.path().endsWith(QLatin1String("fpgacfg.cgi")) ? "MODE " + mode.toLatin1()
                                                                              : "WRITE " + path.toLatin1();
    const Reply r = request(dev, method, target, body, sign("op", "secret", nonce(dev), op, body));
    QCOMPARE(r.status, status);
    // Both files are compared whatever the target was, so a write to the wrong one would show as
    // well.
    QCOMPARE(dev.readDeviceFile(QStringLiteral("pcm/txconfig")), tx);
    QCOMPARE(dev.readDeviceFile(QStringLiteral("info")), info);
}

void TestDevsimHttp::signedWriteAndSwitch()
{
    DeviceFixture dev;
    QVERIFY(dev.startHttp());
    // One line ends in CR LF and the last has no line end. Both are allowed, and the file must
    // hold these bytes unchanged.
    const QByteArray body = "PO 0 1 2 3\r\nEN 0 0 0 0\nFK 1 1 1 1\nTS 1 2 3 4";
    const Reply w = request(dev, "POST", Proc + "?path=/proc/zr/hdlc/config", body,
                            sign("op", "secret", nonce(dev), "WRITE /proc/zr/hdlc/config", body));
    QCOMPARE(w.status, 200);
    QCOMPARE(w.body, QByteArray("OK\n"));
    QCOMPARE(dev.readDeviceFile(QStringLiteral("hdlc/config")), body);
    // A GET has no body, so the signature covers the hash of empty input.
    const Reply m = request(dev, "GET", "/cgi-bin/fpgacfg.cgi?mode=jitt", {},
                            sign("root", "hunter2", nonce(dev), "MODE jitt", {}));
    QCOMPARE(m.status, 200);
    // Only the FPGA_TYPE line differs from the default, and it keeps its place.
    QCOMPARE(dev.readDeviceFile(QStringLiteral("info")),
             QByteArray("SLEEVE_VER 2.1\nFPGA_VER 1.07\nFPGA_TYPE jitt\nDRV_VER 3.4.2\nLIU_VER 0x15\n"));
    // The device logs the method, the target and the status; the line may arrive after the reply,
    // so it is waited for.
    QVERIFY(dev.waitForEvent(QStringLiteral("HTTP GET /cgi-bin/fpgacfg.cgi?mode=jitt 200")));
}

// Runs the program directly because startHttp would add --proc-root. The fixture only supplies the
// logins file. Exit code 2 shows that the options were refused before anything listened.
void TestDevsimHttp::httpPortNeedsProcRoot()
{
    DeviceFixture dev;
    QProcess p;
    p.start(DeviceFixture::program(), {"--login-file", dev.path(QStringLiteral("logins")), "--http-port", "0"});
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 2);
    QVERIFY(p.readAllStandardError().contains("--http-port needs --proc-root"));
}

// Gives the tests a QCoreApplication, which the waits and processes need, without requiring a
// display.
QTEST_GUILESS_MAIN(TestDevsimHttp)
#include "tst_devsimhttp.moc"
