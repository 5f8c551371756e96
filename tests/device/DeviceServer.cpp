#include "DeviceServer.h"

#include <QMessageAuthenticationCode>
#include <cstdio>

namespace {

constexpr qint64 MaxSetBytes = 1 << 20;
constexpr qint64 MaxWriteBacklog = 1 << 20;
constexpr int MaxLineBytes = 1024;
constexpr int MaxLoginLineBytes = 256;
constexpr quint32 EpochSeconds = 1700000000;

// CRC-16/X.25 (reflected 0x1021, init and final xor 0xffff), sent low octet first.
quint16 fcs16(const char* p, int n)
{
    quint16 crc = 0xffff;
    for (int i = 0; i < n; ++i) {
        crc ^= static_cast<quint8>(p[i]);
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? static_cast<quint16>((crc >> 1) ^ 0x8408) : static_cast<quint16>(crc >> 1);
    }
    return static_cast<quint16>(~crc);
}

void putU32le(char* out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

} // namespace

DeviceServer::DeviceServer(const DeviceOptions& options, QObject* parent)
    : QObject(parent)
    , m_opt(options)
{
    connect(&m_server, &QTcpServer::newConnection, this, &DeviceServer::onNewConnection);
    m_pumpTimer.setSingleShot(true);
    connect(&m_pumpTimer, &QTimer::timeout, this, &DeviceServer::pump);
    connect(&m_trickleTimer, &QTimer::timeout, this, &DeviceServer::trickleOne);
}

QString DeviceServer::start()
{
    QFile logins(m_opt.loginFile);
    if (!logins.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read login file %1: %2").arg(m_opt.loginFile, logins.errorString());
    while (!logins.atEnd()) {
        const QByteArray line = logins.readLine().trimmed();
        const qsizetype blank = line.indexOf(' ');
        if (line.isEmpty() || blank <= 0)
            continue;
        m_logins.insert(line.left(blank), line.mid(blank + 1));
    }
    if (!m_opt.sentFile.isEmpty()) {
        m_sent.setFileName(m_opt.sentFile);
        if (!m_sent.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QStringLiteral("cannot write %1").arg(m_opt.sentFile);
    }
    if (!m_opt.rxLogFile.isEmpty()) {
        m_rxLog.setFileName(m_opt.rxLogFile);
        if (!m_rxLog.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QStringLiteral("cannot write %1").arg(m_opt.rxLogFile);
    }
    if (!m_server.listen(m_opt.listen, m_opt.port))
        return QStringLiteral("cannot listen: %1").arg(m_server.errorString());
    return QString();
}

void DeviceServer::event(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QByteArray DeviceServer::lower(const char* upper, const char* low) const
{
    return QByteArray(m_opt.has("lowercase") ? low : upper);
}

void DeviceServer::onNewConnection()
{
    while (QTcpSocket* s = m_server.nextPendingConnection()) {
        if (m_client) {
            s->abort();
            s->deleteLater();
            continue;
        }
        m_client = s;
        connect(s, &QIODevice::readyRead, this, &DeviceServer::onReadyRead);
        connect(s, &QAbstractSocket::disconnected, this, &DeviceServer::onDisconnected);
        connect(s, &QIODevice::bytesWritten, this, [this] {
            if (m_capturing && m_opt.rate == 0)
                m_pumpTimer.start(0);
        });
        m_in.clear();
        m_trickleQueue.clear();
        m_capturing = false;
        m_phase = Phase::Login;
        event(QStringLiteral("CONNECTED"));
        if (m_opt.nonce.isEmpty()) {
            QByteArray raw(16, '\0');
            QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), 4);
            m_nonce = raw.toHex();
        } else {
            m_nonce = m_opt.nonce;
        }
        if (m_opt.has("silent", "login"))
            continue;
        if (m_opt.has("greeting"))
            send(m_opt.arg("greeting").toLatin1() + '\n');
        else
            sendLine("HELLO " + m_nonce);
    }
}

void DeviceServer::send(const QByteArray& bytes)
{
    if (!m_client || bytes.isEmpty())
        return;
    if (m_opt.has("trickle")) {
        m_trickleQueue += bytes;
        if (!m_trickleTimer.isActive())
            m_trickleTimer.start(qMax(1, m_opt.arg("trickle").toInt()));
        return;
    }
    m_client->write(bytes);
}

void DeviceServer::trickleOne()
{
    if (!m_client || m_trickleQueue.isEmpty()) {
        m_trickleTimer.stop();
        if (m_phase == Phase::Closed && m_client)
            m_client->disconnectFromHost();
        return;
    }
    m_client->write(m_trickleQueue.left(1));
    m_trickleQueue.remove(0, 1);
}

void DeviceServer::sendLine(const QByteArray& text)
{
    send(text + (m_opt.has("crlf") ? "\r\n" : "\n"));
}

void DeviceServer::closeClient()
{
    m_phase = Phase::Closed;
    m_capturing = false;
    if (!m_client)
        return;
    if (m_trickleQueue.isEmpty())
        m_client->disconnectFromHost();
}

void DeviceServer::onDisconnected()
{
    auto* s = qobject_cast<QTcpSocket*>(sender());
    if (s != m_client)
        return;
    event(QStringLiteral("CLOSED"));
    m_capturing = false;
    m_phase = Phase::Closed;
    m_trickleQueue.clear();
    m_client = nullptr;
    s->deleteLater();
}

void DeviceServer::onReadyRead()
{
    if (!m_client)
        return;
    const QByteArray got = m_client->readAll();
    if (m_rxLog.isOpen()) {
        m_rxLog.write(got);
        m_rxLog.flush();
    }
    m_in += got;
    while (m_client && m_phase != Phase::Closed) {
        if (m_phase == Phase::SetBody) {
            const qint64 take = qMin<qint64>(m_setRemaining, m_in.size());
            m_setBody += m_in.left(take);
            m_in.remove(0, take);
            m_setRemaining -= take;
            if (m_setRemaining > 0)
                return;
            bool ok = !m_opt.has("refuse", "set");
            if (ok && !m_opt.setOutFile.isEmpty()) {
                QFile out(m_opt.setOutFile);
                ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(m_setBody) == m_setBody.size();
            }
            event(QStringLiteral("SET %1 %2").arg(m_setSize).arg(ok ? "OK" : "ERROR"));
            m_phase = Phase::Commands;
            m_setBody.clear();
            if (m_opt.has("silent", "set"))
                continue;
            if (m_opt.has("short-trailer", "set"))
                send("ERROR\n");
            else
                send(ok ? lower("SET OK\n", "set ok\n") : QByteArray("ERROR!\n"));
            continue;
        }
        const qsizetype lf = m_in.indexOf('\n');
        const int limit = m_phase == Phase::Login ? MaxLoginLineBytes : MaxLineBytes;
        if (lf < 0) {
            if (m_in.size() > limit)
                closeClient();
            return;
        }
        if (lf > limit) {
            closeClient();
            return;
        }
        QByteArray line = m_in.left(lf);
        m_in.remove(0, lf + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        handleLine(line);
    }
}

void DeviceServer::handleLine(const QByteArray& line)
{
    if (m_phase == Phase::Login)
        handleLogin(line);
    else
        handleCommand(line);
}

bool DeviceServer::macMatches(const QByteArray& user, const QByteArray& mac) const
{
    // Unknown users are compared against a throw-away key so the time does not tell.
    const QByteArray password = m_logins.value(user, QByteArray(32, '\0'));
    const QByteArray expected =
        QMessageAuthenticationCode::hash(m_nonce, password, QCryptographicHash::Sha256).toHex();
    unsigned diff = static_cast<unsigned>(expected.size() ^ mac.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        diff |= static_cast<unsigned char>(expected[i] ^ (i < mac.size() ? mac[i] : 0));
    return diff == 0 && m_logins.contains(user);
}

void DeviceServer::handleLogin(const QByteArray& line)
{
    const QList<QByteArray> parts = line.split(' ');
    const bool good = !m_opt.has("refuse", "login") && parts.size() == 3 && parts[0] == "LOGIN"
        && macMatches(parts[1], parts[2]);
    if (!good) {
        event(QStringLiteral("LOGIN ERROR"));
        sendLine("LOGIN ERROR bad credentials");
        closeClient();
        return;
    }
    event(QStringLiteral("LOGIN OK %1").arg(QString::fromLatin1(parts[1])));
    sendLine("LOGIN OK");
    m_phase = Phase::Commands;
    if (m_opt.has("close-after-login")) {
        closeClient();
        return;
    }
    if (m_opt.has("stale"))
        send(m_opt.arg("stale").toLatin1());
}

void DeviceServer::handleCommand(const QByteArray& line)
{
    if (line == "START") {
        event(QStringLiteral("START"));
        if (m_opt.has("refuse", "start")) {
            sendLine("START ERROR busy");
            return;
        }
        if (m_opt.startReplyOk)
            sendLine("START OK");
        startCapture();
    } else if (line == "STOP") {
        if (!m_capturing) {
            finishStop();
            return;
        }
        m_stopRequested = true;
        m_blocksAfterStop = m_opt.has("after-stop") ? m_opt.arg("after-stop").toInt() : 0;
        if (m_blocksAfterStop == 0 || (m_opt.records != 0 && m_next >= m_opt.records))
            finishStop();
        else
            m_pumpTimer.start(0);
    } else if (line == "GET") {
        QByteArray body;
        if (!m_opt.configFile.isEmpty()) {
            QFile f(m_opt.configFile);
            if (f.open(QIODevice::ReadOnly))
                body = f.readAll();
        }
        event(QStringLiteral("GET %1").arg(body.size()));
        if (m_opt.has("silent", "get"))
            return;
        if (m_opt.has("refuse", "get")) {
            sendLine(lower("FILE", "file") + " ERROR busy");
            return;
        }
        sendLine(lower("FILE", "file") + ' ' + QByteArray::number(body.size()));
        send(body);
        send(lower("GET OK\n", "get ok\n"));
    } else if (line.startsWith("SET ")) {
        bool ok = false;
        const qint64 n = line.mid(4).toLongLong(&ok);
        if (!ok || n < 0 || n > MaxSetBytes) {
            event(QStringLiteral("SET %1 ERROR").arg(QString::fromLatin1(line.mid(4))));
            send("ERROR!\n");
            closeClient();
            return;
        }
        m_setSize = n;
        m_setRemaining = n;
        m_setBody.clear();
        m_phase = Phase::SetBody;
    }
}

void DeviceServer::startCapture()
{
    m_capturing = true;
    m_stopRequested = false;
    m_doneReported = false;
    m_next = 0;
    m_total = 0;
    m_blockNo = 0;
    m_pending.clear();
    m_rng = std::make_unique<QRandomGenerator>(m_opt.seed);
    m_clock.start();
    m_pumpTimer.start(0);
}

void DeviceServer::finishStop()
{
    m_capturing = false;
    event(QStringLiteral("STOP %1").arg(m_total));
    if (m_opt.has("silent", "stop"))
        return;
    if (m_opt.has("refuse", "stop"))
        sendLine("STOP ERROR busy");
    else
        sendLine(lower("STOP OK", "STOP ok"));
}

QByteArray DeviceServer::makeRecord(quint64 index)
{
    const int body = m_opt.minBody + static_cast<int>(m_rng->bounded(m_opt.maxBody - m_opt.minBody + 1));
    QByteArray rec(12 + body, '\0');
    char* p = rec.data();
    putU32le(p, EpochSeconds + static_cast<quint32>(index / 1000));
    putU32le(p + 4, static_cast<quint32>((index % 1000) * 1000));
    p[8] = static_cast<char>(index % static_cast<quint64>(m_opt.links));
    p[9] = 0;
    p[10] = static_cast<char>(body & 0xff);
    p[11] = static_cast<char>(body >> 8);
    for (int i = 0; i < body - 2; ++i)
        p[12 + i] = static_cast<char>(m_rng->bounded(256));
    const quint16 fcs = fcs16(p + 12, body - 2);
    p[12 + body - 2] = static_cast<char>(fcs & 0xff);
    p[12 + body - 1] = static_cast<char>(fcs >> 8);
    return rec;
}

// Builds and sends the next block; false when nothing more goes out now.
bool DeviceServer::sendOneBlock()
{
    const bool endless = m_opt.records == 0;
    QList<QByteArray> records;
    qsizetype bytes = 0;
    quint64 due = endless ? ~quint64(0) : m_opt.records;
    if (m_opt.rate > 0)
        due = qMin(due, static_cast<quint64>(m_clock.elapsed()) * static_cast<quint64>(m_opt.rate) / 1000 + 1);
    while (true) {
        if (m_pending.isEmpty()) {
            if (m_next >= due)
                break;
            m_pending = makeRecord(m_next);
        }
        if (bytes + m_pending.size() > m_opt.blockBytes)
            break;
        bytes += m_pending.size();
        records.append(m_pending);
        m_pending.clear();
        ++m_next;
    }
    if (records.isEmpty())
        return false;
    const int k = ++m_blockNo;
    if (m_opt.blockOf("long-record") == k) {
        // The second record grows to a body of 300 bytes, past what a trace record may hold.
        QByteArray& r = records[qMin<qsizetype>(1, records.size() - 1)];
        bytes += 12 + 300 - r.size();
        r.resize(12 + 300, '\x55');
        r[10] = static_cast<char>(300 & 0xff);
        r[11] = static_cast<char>(300 >> 8);
    }
    QByteArray block;
    block.reserve(bytes);
    for (const QByteArray& r : records)
        block += r;

    if (m_opt.blockOf("garbage") == k) {
        sendLine("");
        QByteArray junk("X");
        while (junk.size() < 60)
            junk += static_cast<char>(0x21 + m_rng->bounded(0x7e - 0x21 + 1));
        sendLine(junk);
        sendLine("START huh");
    }
    if (m_opt.blockOf("zero-count") == k)
        sendLine("DATA 0");
    if (m_opt.blockOf("disconnect-mid-block") == k) {
        sendLine("DATA " + QByteArray::number(block.size()));
        send(block.left(block.size() / 2));
        m_client->flush();
        closeClient();
        return false;
    }
    if (m_opt.blockOf("bad-count") == k) {
        sendLine("DATA " + m_opt.arg("bad-count").section(':', 1).toLatin1());
        send(block);
        m_capturing = false;
        event(QStringLiteral("DONE %1").arg(m_total));
        return false;
    }
    if (m_opt.blockOf("truncated-block") == k) {
        // The last record is cut 5 bytes into its header and never completed.
        const QByteArray& last = records.last();
        block.chop(last.size() - 5);
        records.removeLast();
    }
    sendLine("DATA " + QByteArray::number(block.size()));
    send(block);
    if (m_sent.isOpen()) {
        for (const QByteArray& r : records)
            m_sent.write(r);
        m_sent.flush();
    }
    m_total += static_cast<quint64>(records.size());
    return true;
}

void DeviceServer::pump()
{
    if (!m_capturing || !m_client)
        return;
    while (m_capturing && m_client && m_client->bytesToWrite() + m_trickleQueue.size() < MaxWriteBacklog) {
        if (m_stopRequested && m_blocksAfterStop <= 0) {
            finishStop();
            return;
        }
        if (!sendOneBlock())
            break;
        if (m_stopRequested && --m_blocksAfterStop <= 0) {
            finishStop();
            return;
        }
    }
    if (!m_capturing || !m_client)
        return;
    if (m_opt.records != 0 && m_next >= m_opt.records && m_pending.isEmpty()) {
        if (!m_doneReported) {
            m_doneReported = true;
            event(QStringLiteral("DONE %1").arg(m_total));
        }
        if (m_stopRequested)
            finishStop();
        return;
    }
    if (m_opt.rate > 0)
        m_pumpTimer.start(5);
    // With no rate, bytesWritten restarts the pump.
}
