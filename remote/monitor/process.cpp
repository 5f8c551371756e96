#include "process.h"

#include "capturelog.h"

#include <Command.h>

Q_LOGGING_CATEGORY(lcCapture, "zr.remote.capture", QtWarningMsg)

namespace Remote {

Process::Process(QTcpSocket* socket, QObject* parent, const char* name)
    : QObject(parent)
    , m_socket(socket)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    m_block.resize(65535);
    m_stopTimer.setSingleShot(true);
    m_stopTimer.setInterval(DefaultStopTimeoutMs);
    connect(&m_stopTimer, &QTimer::timeout, this, &Process::onStopTimeout);
    if (!m_socket) {
        m_state = ST_FAILED;
        // Queued, so that a listener connected right after construction hears it.
        QMetaObject::invokeMethod(
            this, [this] { emit log(tr("No network connection established")); }, Qt::QueuedConnection);
        return;
    }
    connect(m_socket, &QIODevice::readyRead, this, &Process::run);
    connect(m_socket, &QAbstractSocket::disconnected, this, &Process::onDisconnected);
}

Process::~Process() = default;

void Process::setState(STATE s)
{
    qCDebug(lcCapture, "STATE := %d", static_cast<int>(s));
    m_state = s;
    emit stateChanged();
}

void Process::start()
{
    if (!m_socket || running())
        return;
    dropBlock();
    m_lineBuffer.clear();
    m_stopFlag = false;
    m_stopSent = false;
    m_stopTimer.stop();
    setState(ST_START);
    run();
}

void Process::stop()
{
    if (!running())
        return;
    m_stopFlag = true;
    if (m_state == ST_READING)
        run();
}

void Process::reset()
{
    if (!m_socket)
        return;
    dropBlock();
    m_lineBuffer.clear();
    m_stopFlag = false;
    m_stopSent = false;
    m_stopTimer.stop();
    setState(ST_STOPPED);
}

void Process::dropBlock()
{
    m_remaining = 0;
    m_blockLength = 0;
    m_writePos = 0;
}

void Process::fail(const QString& text)
{
    emit log(text);
    dropBlock();
    m_stopTimer.stop();
    setState(ST_FAILED);
}

bool Process::sendRequest(const char* word)
{
    if (!m_socket)
        return false;
    QByteArray line(word);
    line += '\n';
    if (m_socket->write(line) < 0)
        return false;
    m_socket->flush();
    return true;
}

bool Process::readLine()
{
    if (!m_socket)
        return false;
    while (m_budget > 0 && m_socket->bytesAvailable() > 0) {
        char buf[MaxLineBytes + 2];
        const qint64 room = MaxLineBytes + 2 - m_lineBuffer.size();
        const qint64 n = m_socket->readLine(buf, qMin(room, m_budget + 1));
        if (n <= 0)
            return false;
        m_budget -= n;
        if (buf[n - 1] == '\n') {
            m_lineBuffer.append(buf, static_cast<qsizetype>(n - 1));
            m_lastLine = m_lineBuffer;
            m_lineBuffer.clear();
            return true;
        }
        m_lineBuffer.append(buf, static_cast<qsizetype>(n));
        if (m_lineBuffer.size() > MaxLineBytes)
            return false;
    }
    return false;
}

qint64 Process::readData()
{
    // Nothing waiting is no error: a closed peer is told by disconnected().
    if (m_remaining == 0 || m_socket->bytesAvailable() <= 0)
        return 0;
    const qint64 want = qMin<qint64>(m_remaining, m_budget);
    const qint64 n = m_socket->read(m_block.data() + m_writePos, want);
    if (n > 0) {
        m_writePos += n;
        m_remaining = static_cast<quint16>(m_remaining - n);
        m_budget -= n;
    }
    return n;
}

void Process::readRest()
{
    if (m_socket && m_socket->bytesAvailable() > 0)
        m_socket->readAll();
}

void Process::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        run();
    });
}

// Steps the machine until it waits for the network or has taken its share of bytes.
void Process::run()
{
    if (m_inRun || !running())
        return;
    m_inRun = true;
    m_budget = MaxBytesPerCall;
    while (running() && mainLoop()) {
    }
    m_inRun = false;
    if (running() && m_socket && m_socket->bytesAvailable() > 0 && m_budget <= 0)
        schedule();
}

void Process::handleLine()
{
    qCDebug(lcCapture, "read: \"%s\"", m_lastLine.constData());
    if (m_stopSent)
        m_stopTimer.start();
    const Command cmd(QString::fromLatin1(m_lastLine));
    const QString arg = cmd.arg.toUpper();
    if (cmd.word == QLatin1String("DATA")) {
        bool ok = false;
        const uint n = cmd.arg.trimmed().toUInt(&ok, 10);
        if (!ok || n > 65535) {
            fail(tr("Bad data count from server: %1").arg(cmd.arg));
            return;
        }
        if (n == 0) {
            emit log(tr("Zero data packet"));
            return;
        }
        m_blockLength = n;
        m_writePos = 0;
        m_remaining = static_cast<quint16>(n);
        setState(ST_DATA);
        return;
    }
    if (cmd.word == QLatin1String("START")) {
        if (arg.startsWith(QLatin1String("ERROR"))) {
            fail(tr("Server error: ") + cmd.arg);
            return;
        }
        if (arg.startsWith(QLatin1String("OK")))
            return;
    } else if (cmd.word == QLatin1String("STOP")) {
        if (arg.startsWith(QLatin1String("OK"))) {
            emit log(tr("Stopped"));
            m_stopTimer.stop();
            m_stopSent = false;
            setState(ST_STOPPED);
        } else if (arg.startsWith(QLatin1String("ERROR"))) {
            fail(tr("Server error") + cmd.arg);
        }
        return;
    }
    emit log(tr("Unrecognized reply from server: ") + cmd.word + QLatin1Char(' ') + cmd.arg
             + tr(" skipping"));
}

bool Process::mainLoop()
{
    switch (m_state) {
    case ST_START:
        readRest();
        if (sendRequest("START"))
            setState(ST_READING);
        else
            fail(tr("Sending request network error"));
        return true;
    case ST_READING:
        if (m_stopFlag) {
            setState(ST_STOP);
            return true;
        }
        if (readLine()) {
            handleLine();
            return true;
        }
        if (m_lineBuffer.size() > MaxLineBytes) {
            fail(tr("Reply line too long"));
            return true;
        }
        return false;
    case ST_DATA: {
        if (m_remaining > 0) {
            if (m_budget <= 0)
                return false;
            const qint64 n = readData();
            if (n < 0) {
                fail(tr("Reading error"));
                return true;
            }
            if (n == 0)
                return false;
            if (m_remaining > 0)
                return true;
        }
        emit pushData(m_block.data(), m_blockLength);
        dropBlock();
        if (m_stopSent)
            m_stopTimer.start();
        if (m_state == ST_DATA)
            setState(ST_READING);
        return true;
    }
    case ST_STOP:
        m_stopFlag = false;
        if (sendRequest("STOP")) {
            m_stopSent = true;
            m_stopTimer.start();
            setState(ST_READING);
        } else {
            fail(tr("Sending STOP request network error"));
        }
        return true;
    default:
        return false;
    }
}

void Process::onDisconnected()
{
    if (!running())
        return;
    if (m_inRun) {
        QTimer::singleShot(0, this, &Process::onDisconnected);
        return;
    }
    // Whatever arrived before the close is still taken.
    m_inRun = true;
    while (running()) {
        m_budget = MaxBytesPerCall;
        if (!mainLoop())
            break;
    }
    m_inRun = false;
    if (running())
        fail(tr("Connection lost"));
}

void Process::onStopTimeout()
{
    if (running() && m_stopSent)
        fail(tr("No reply to STOP"));
}

} // namespace Remote
