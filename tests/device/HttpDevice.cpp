/*
 * Answers HTTP requests for the device's proc files and its FPGA mode. handleRequest() picks a
 * scripted fault, lets route() compute an Answer unless the fault replaces it, and send() writes
 * the reply and closes the connection. Reads need no signature, while writes and mode changes do:
 * the client fetches a nonce through hello(), and checkSignature() accepts it once, within its
 * lifetime, together with a MAC keyed by the user's password. ProcFiles maps the requested paths
 * to files for procRoot.
 */
#include "HttpDevice.h"

#include "ProcFiles.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpServerRequest>
#include <QMessageAuthenticationCode>
#include <QMetaEnum>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSet>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <cstdio>

namespace {

constexpr qsizetype MaxBodyBytes = 64 * 1024;
constexpr int MaxNonces = 64;
const QString ProcCgi = QStringLiteral("/cgi-bin/proc.cgi");
const QString FpgaCgi = QStringLiteral("/cgi-bin/fpgacfg.cgi");

// Nonce lifetimes are measured on this clock because changes to the system time do not affect it.
// The constructor calls it once so that it is running before the first request.
QElapsedTimer& monotonic()
{
    static QElapsedTimer c = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return c;
}

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 500: return "Internal Server Error";
    // Status faults may use any code from 100 to 599, so codes without a text of their own need a
    // neutral one.
    default: return "Status";
    }
}

QString methodName(QHttpServerRequest::Method m)
{
    const char* key = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(static_cast<int>(m));
    return key ? QString::fromLatin1(key).toUpper() : QStringLiteral("UNKNOWN");
}

QList<std::pair<QString, QString>> items(const QHttpServerRequest& request)
{
    return request.query().queryItems(QUrl::FullyDecoded);
}

// Accepts lower case only, to match what toHex() produces; nonces and MACs are later compared byte
// by byte.
bool isHex(const QByteArray& s, int n)
{
    if (s.size() != n)
        return false;
    for (char c : s) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

HttpDevice::HttpDevice(const DeviceOptions& options, const QHash<QByteArray, QByteArray>& logins,
                       QObject* parent)
    : QAbstractHttpServer(parent)
    , m_opt(options)
    , m_logins(logins)
    , m_faults(options.httpFaults)
{
    monotonic();
}

QString HttpDevice::start()
{
    m_port = listen(m_opt.listen, static_cast<quint16>(m_opt.httpPort));
    if (m_port == 0)
        return QStringLiteral("cannot listen for HTTP on port %1").arg(m_opt.httpPort);
    return QString();
}

void HttpDevice::event(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Gives the target name that faults are matched against. POST is decided before the query is
// looked at, and other paths give a null string, which only the target "any" matches.
QString HttpDevice::kindOf(const QHttpServerRequest& request) const
{
    const QString path = request.url().path();
    if (path == FpgaCgi)
        return QStringLiteral("fpga");
    if (path != ProcCgi)
        return QString();
    if (request.method() == QHttpServerRequest::Method::Post)
        return QStringLiteral("proc-post");
    const auto q = items(request);
    if (q.size() == 1 && q[0].first == QLatin1String("hello"))
        return QStringLiteral("hello");
    return QStringLiteral("proc-get");
}

// The first matching entry wins, in list order. A count of 0 is used up and skipped, and a
// negative one never changes. With hello:status=500@1 followed by any:delay=100, the first hello
// gets the 500 and the next one the delay.
const HttpFault* HttpDevice::takeFault(const QString& kind)
{
    for (HttpFault& f : m_faults) {
        if (f.count == 0 || (f.target != QLatin1String("any") && f.target != kind))
            continue;
        if (f.count > 0)
            --f.count;
        return &f;
    }
    return nullptr;
}

bool HttpDevice::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    const QString line = QStringLiteral("HTTP %1 %2 ")
                             .arg(methodName(request.method()),
                                  QString::fromLatin1(request.url().toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority)));
    const HttpFault* fault = takeFault(kindOf(request));
    if (fault && fault->name == QLatin1String("silent")) {
        // No answer is written and the socket is only remembered, which leaves the client waiting.
        m_silent.append(socket);
        event(line + QStringLiteral("silent"));
        return true;
    }
    if (fault && fault->name == QLatin1String("close")) {
        event(line + QStringLiteral("closed"));
        socket->abort();
        return true;
    }
    Answer a;
    if (fault && fault->name == QLatin1String("status")) {
        a.status = fault->arg.toInt();
        a.body = "fault\n";
    } else if (fault && fault->name == QLatin1String("redirect")) {
        a.status = 302;
        a.location = fault->arg.toLatin1();
        a.body = "moved\n";
    } else {
        a = route(request);
    }
    if (fault && fault->name == QLatin1String("delay")) {
        // Only the reply is delayed: route() has already run, so a write has taken effect before
        // the wait. The answer and log line are captured by value, and the QPointer turns null if
        // the socket is deleted meanwhile.
        QPointer<QTcpSocket> s(socket);
        QTimer::singleShot(fault->arg.toInt(), this, [this, s, a, line] {
            if (s)
                send(s, a, line);
        });
        return true;
    }
    send(socket, a, line);
    return true;
}

void HttpDevice::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    Answer a;
    a.status = 404;
    a.body = "not found\n";
    send(socket, a, QStringLiteral("HTTP %1 %2 ").arg(methodName(request.method()), request.url().path()));
}

void HttpDevice::send(QTcpSocket* socket, const Answer& a, const QString& line)
{
    event(line + QString::number(a.status));
    QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + reason(a.status) + "\r\n"
        + "Content-Type: text/plain\r\nContent-Length: " + QByteArray::number(a.body.size())
        + "\r\nConnection: close\r\n";
    if (!a.location.isEmpty())
        out += "Location: " + a.location + "\r\n";
    out += "\r\n" + a.body;
    socket->write(out);
    // disconnectFromHost() lets the buffered reply go out first, whereas abort() would discard it.
    socket->disconnectFromHost();
}

HttpDevice::Answer HttpDevice::route(const QHttpServerRequest& request)
{
    const QString path = request.url().path();
    const auto q = items(request);
    const bool get = request.method() == QHttpServerRequest::Method::Get;
    const bool post = request.method() == QHttpServerRequest::Method::Post;
    if (path == ProcCgi) {
        if (!get && !post)
            return {405, "method not allowed\n", {}};
        // hello must come without a value; hello=1 falls through to the 400 below.
        if (get && q.size() == 1 && q[0].first == QLatin1String("hello") && q[0].second.isEmpty())
            return hello();
        if (q.size() != 1 || q[0].first != QLatin1String("path"))
            return {400, "expected one parameter path or hello\n", {}};
        return get ? readFile(q[0].second) : writeFile(request, q[0].second);
    }
    if (path == FpgaCgi) {
        if (!get)
            return {405, "method not allowed\n", {}};
        return switchMode(request);
    }
    return {404, "not found\n", {}};
}

HttpDevice::Answer HttpDevice::hello()
{
    QByteArray raw(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), 4);
    const QByteArray nonce = raw.toHex();
    // The expiry is a time on the monotonic clock in milliseconds. At most 64 nonces are kept, and
    // a further hello pushes out the oldest even if it has not expired.
    m_nonces.append({nonce, monotonic().elapsed() + qint64(m_opt.nonceSeconds) * 1000});
    while (m_nonces.size() > MaxNonces)
        m_nonces.removeFirst();
    return {200, "HELLO " + nonce + '\n', {}};
}

HttpDevice::Answer HttpDevice::readFile(const QString& path) const
{
    const QString file = ProcFiles::fileFor(m_opt.procRoot, path);
    if (file.isNull())
        return {404, "unknown path\n", {}};
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {404, "no such device file\n", {}};
    return {200, f.readAll(), {}};
}

QByteArray HttpDevice::checkSignature(const QHttpServerRequest& request, const QByteArray& operation,
                                      const QByteArray& body)
{
    QByteArray header;
    for (const auto& h : request.headers()) {
        if (h.first.compare("authorization", Qt::CaseInsensitive) == 0)
            header = h.second;
    }
    const QList<QByteArray> parts = header.split(' ');
    // Four parts are expected: the scheme, the user, a 32-digit nonce and a 64-digit MAC. The
    // length check also keeps the index into parts[3] below within range, as a SHA-256 result in
    // hex has 64 characters.
    if (parts.size() != 4 || parts[0] != "ZR-HMAC" || !isHex(parts[2], 32) || !isHex(parts[3], 64))
        return "bad credentials\n";
    const qint64 now = monotonic().elapsed();
    m_nonces.removeIf([now](const Nonce& n) { return n.expiresMs < now; });
    const qsizetype at = std::find_if(m_nonces.cbegin(), m_nonces.cend(),
                                      [&](const Nonce& n) { return n.text == parts[2]; })
        - m_nonces.cbegin();
    if (at == m_nonces.size())
        return "stale nonce\n";
    // The nonce is spent before the MAC is checked, so a failed try uses it up as well and each
    // attempt needs a new hello.
    m_nonces.removeAt(at);
    // The MAC covers the nonce, the operation such as "MODE bert", and the hash of the body, so a
    // signature made for one path, mode or content does not fit another.
    const QByteArray message =
        parts[2] + ' ' + operation + ' ' + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
    // Unknown users are compared against a throw-away key so the time does not tell.
    const QByteArray password = m_logins.value(parts[1], QByteArray(32, '\0'));
    const QByteArray expected =
        QMessageAuthenticationCode::hash(message, password, QCryptographicHash::Sha256).toHex();
    unsigned diff = 0;
    for (qsizetype i = 0; i < expected.size(); ++i)
        diff |= static_cast<unsigned char>(expected[i] ^ parts[3][i]);
    if (diff != 0 || !m_logins.contains(parts[1]))
        return "bad credentials\n";
    return {};
}

HttpDevice::Answer HttpDevice::writeFile(const QHttpServerRequest& request, const QString& path)
{
    // The path, table and size checks come before checkSignature(), so a request they refuse does
    // not use up its nonce; one refused for its keys does.
    const QString file = ProcFiles::fileFor(m_opt.procRoot, path);
    if (file.isNull())
        return {404, "unknown path\n", {}};
    if (!ProcFiles::isTable(path))
        return {403, "read-only\n", {}};
    const QByteArray body = request.body();
    if (body.size() > MaxBodyBytes)
        return {413, "body too large\n", {}};
    const QByteArray refused = checkSignature(request, "WRITE " + path.toLatin1(), body);
    if (!refused.isEmpty())
        return {401, refused, {}};
    QStringList keys, stored;
    QString why;
    if (!ProcFiles::tableKeys(body, &keys, &why))
        return {400, why.toLatin1() + '\n', {}};
    QFile old(file);
    if (!old.open(QIODevice::ReadOnly))
        return {404, "no such device file\n", {}};
    if (!ProcFiles::tableKeys(old.readAll(), &stored, &why))
        return {500, "stored file is malformed\n", {}};
    // Comparing as sets ignores the order of the keys, but a missing or additional one is refused:
    // a write may change values, not which keys exist.
    if (QSet<QString>(keys.cbegin(), keys.cend()) != QSet<QString>(stored.cbegin(), stored.cend()))
        return {400, "the keys differ from the device's\n", {}};
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed write
    // leaves the old contents in place.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(body) != body.size() || !out.commit())
        return {500, "cannot write the file\n", {}};
    return {200, "OK\n", {}};
}

HttpDevice::Answer HttpDevice::switchMode(const QHttpServerRequest& request)
{
    static const QStringList modes = {QStringLiteral("hdlc"), QStringLiteral("bert"), QStringLiteral("jitt")};
    const auto q = items(request);
    if (q.size() != 1 || q[0].first != QLatin1String("mode") || !modes.contains(q[0].second))
        return {400, "bad mode\n", {}};
    const QByteArray mode = q[0].second.toLatin1();
    // The mode travels in the query, so the signature is made over the hash of an empty body.
    const QByteArray refused = checkSignature(request, "MODE " + mode, {});
    if (!refused.isEmpty())
        return {401, refused, {}};
    const QString file = ProcFiles::fileFor(m_opt.procRoot, QStringLiteral("/proc/zr/info"));
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {404, "no such device file\n", {}};
    // The info file is read whole, changed in memory and written back. It is closed before the
    // replacement because some platforms refuse to replace a file that is still open.
    const QByteArray info = ProcFiles::withFpgaType(in.readAll(), mode);
    in.close();
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(info) != info.size() || !out.commit())
        return {500, "cannot write the file\n", {}};
    return {200, "OK\n", {}};
}
