#include "DeviceOptions.h"

namespace {

const QStringList KnownFaults = {
    "refuse", "silent", "greeting", "close-after-login", "stale", "disconnect-mid-block", "garbage",
    "bad-count", "zero-count", "truncated-block", "trickle", "crlf", "lowercase", "after-stop",
    "short-trailer", "long-record"};

bool toInt(const QString& s, qint64 lo, qint64 hi, qint64* out)
{
    bool ok = false;
    const qint64 v = s.toLongLong(&ok);
    if (!ok || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

} // namespace

QString DeviceOptions::parseHttpFault(const QString& text)
{
    static const QStringList targets = {"hello", "proc-get", "proc-post", "fpga", "any"};
    static const QStringList names = {"delay", "silent", "close", "status", "redirect"};
    HttpFault f;
    QString rest = text;
    const qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        qint64 n = 0;
        if (!toInt(rest.mid(at + 1), 1, 1000000, &n))
            return QStringLiteral("bad count in %1").arg(text);
        f.count = static_cast<int>(n);
        rest.truncate(at);
    }
    f.target = rest.section(QLatin1Char(':'), 0, 0);
    const QString fault = rest.section(QLatin1Char(':'), 1);
    f.name = fault.section(QLatin1Char('='), 0, 0);
    f.arg = fault.section(QLatin1Char('='), 1);
    if (!targets.contains(f.target))
        return QStringLiteral("unknown target in %1").arg(text);
    if (!names.contains(f.name))
        return QStringLiteral("unknown fault in %1").arg(text);
    qint64 n = 0;
    if ((f.name == "delay" && !toInt(f.arg, 0, 600000, &n)) || (f.name == "status" && !toInt(f.arg, 100, 599, &n))
        || (f.name == "redirect" && f.arg.isEmpty()))
        return QStringLiteral("bad argument in %1").arg(text);
    httpFaults.append(f);
    return QString();
}

int DeviceOptions::blockOf(const QString& fault) const
{
    if (!has(fault))
        return 0;
    return arg(fault).section(QLatin1Char(':'), 0, 0).toInt();
}

QString DeviceOptions::parse(const QStringList& args)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString opt = args[i];
        if (i + 1 >= args.size())
            return QStringLiteral("option %1 needs a value").arg(opt);
        const QString val = args[++i];
        qint64 n = 0;
        if (opt == "--listen") {
            if (val != "127.0.0.1" && val != "::1")
                return QStringLiteral("--listen: only 127.0.0.1 or ::1");
            listen = QHostAddress(val);
        } else if (opt == "--port") {
            if (!toInt(val, 0, 65535, &n))
                return QStringLiteral("--port: bad value");
            port = static_cast<quint16>(n);
        } else if (opt == "--login-file") {
            loginFile = val;
        } else if (opt == "--nonce") {
            if (val.size() != 32 || QByteArray::fromHex(val.toLatin1()).toHex() != val.toLatin1().toLower())
                return QStringLiteral("--nonce: 32 hex digits");
            nonce = val.toLatin1();
        } else if (opt == "--records") {
            if (!toInt(val, 0, Q_INT64_C(1) << 40, &n))
                return QStringLiteral("--records: bad value");
            records = static_cast<quint64>(n);
        } else if (opt == "--seed") {
            if (!toInt(val, 0, 0xffffffff, &n))
                return QStringLiteral("--seed: bad value");
            seed = static_cast<quint32>(n);
        } else if (opt == "--links") {
            if (!toInt(val, 1, 256, &n))
                return QStringLiteral("--links: 1 to 256");
            links = static_cast<int>(n);
        } else if (opt == "--sizes") {
            qint64 lo = 0, hi = 0;
            if (!toInt(val.section('-', 0, 0), 2, 288, &lo) || !toInt(val.section('-', 1), lo, 288, &hi))
                return QStringLiteral("--sizes: MIN-MAX within 2-288");
            minBody = static_cast<int>(lo);
            maxBody = static_cast<int>(hi);
        } else if (opt == "--block-bytes") {
            if (!toInt(val, 300, 65535, &n))
                return QStringLiteral("--block-bytes: 300 to 65535");
            blockBytes = static_cast<int>(n);
        } else if (opt == "--rate") {
            if (!toInt(val, 0, 100000000, &n))
                return QStringLiteral("--rate: bad value");
            rate = static_cast<int>(n);
        } else if (opt == "--start-reply") {
            if (val != "ok" && val != "none")
                return QStringLiteral("--start-reply: ok or none");
            startReplyOk = val == "ok";
        } else if (opt == "--config") {
            configFile = val;
        } else if (opt == "--set-out") {
            setOutFile = val;
        } else if (opt == "--sent") {
            sentFile = val;
        } else if (opt == "--rx-log") {
            rxLogFile = val;
        } else if (opt == "--max-seconds") {
            if (!toInt(val, 1, 86400, &n))
                return QStringLiteral("--max-seconds: 1 to 86400");
            maxSeconds = static_cast<int>(n);
        } else if (opt == "--fault") {
            const QString name = val.section('=', 0, 0);
            if (!KnownFaults.contains(name))
                return QStringLiteral("--fault: unknown fault %1").arg(name);
            faults.insert(name, val.section('=', 1));
        } else if (opt == "--http-port") {
            if (!toInt(val, 0, 65535, &n))
                return QStringLiteral("--http-port: bad value");
            httpPort = static_cast<int>(n);
        } else if (opt == "--proc-root") {
            procRoot = val;
        } else if (opt == "--nonce-seconds") {
            if (!toInt(val, 1, 86400, &n))
                return QStringLiteral("--nonce-seconds: 1 to 86400");
            nonceSeconds = static_cast<int>(n);
        } else if (opt == "--http-fault") {
            const QString bad = parseHttpFault(val);
            if (!bad.isEmpty())
                return QStringLiteral("--http-fault: %1").arg(bad);
        } else {
            return QStringLiteral("unknown option %1").arg(opt);
        }
    }
    if (loginFile.isEmpty())
        return QStringLiteral("--login-file is required");
    if (httpPort >= 0 && procRoot.isEmpty())
        return QStringLiteral("--http-port needs --proc-root");
    return QString();
}
