#include "editconfig.h"

#include <Prompt.h>
#include <Settings.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTimerEvent>
#include <QWidget>

namespace {

// Byte echo and progress of the exchange; enable with
// QT_LOGGING_RULES="zr.remote.exchange.debug=true".
Q_LOGGING_CATEGORY(lcExchange, "zr.remote.exchange", QtWarningMsg)

QString tr(const char* text)
{
    return QCoreApplication::translate("Remote::EditConfig", text);
}

// The bytes from the first "ERROR" on, or nothing.
QString fromError(const QByteArray& bytes)
{
    const qsizetype at = bytes.indexOf("ERROR");
    return at < 0 ? QString() : QString::fromLatin1(bytes.mid(at));
}

} // namespace

namespace Remote {

EditConfig::EditConfig(QTcpSocket* socket, QObject* parent, const char* name)
    : QObject(parent)
    , m_socket(socket)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

EditConfig::~EditConfig()
{
    enableWindow();
    if (m_editor) {
        m_editor->disconnect(this);
        m_editor->kill();
        m_editor->waitForFinished(1000);
    }
}

QString EditConfig::copyPath() const
{
    return m_dir ? m_dir->filePath(QLatin1String(FileName)) : QString();
}

void EditConfig::setState(EC_STATE s)
{
    if (s == m_state)
        return;
    m_state = s;
    emit stateChanged();
}

void EditConfig::setTimeout(int ms)
{
    if (m_timerId != -1)
        killTimer(m_timerId);
    m_timerId = ms > 0 ? startTimer(ms) : -1;
    m_timedOut = false;
}

void EditConfig::timerEvent(QTimerEvent* e)
{
    if (e->timerId() != m_timerId)
        return;
    m_timedOut = true;
    killTimer(m_timerId);
    m_timerId = -1;
    if (m_state == EC_GET || m_state == EC_RECEIVING || m_state == EC_GET_OK || m_state == EC_SET_OK)
        fail(tr("Timed out waiting for the device"));
}

void EditConfig::start()
{
    // An editor left running by a reset still owns the window.
    if (!m_socket || running() || m_editor)
        return;
    dropCopy();
    m_text.clear();
    m_trailer.clear();
    m_remaining = 0;
    // Whatever waits on the socket belongs to no request of ours.
    const QByteArray stale = m_socket->readAll();
    if (!stale.isEmpty())
        qCDebug(lcExchange, "discarded %lld stale bytes", static_cast<long long>(stale.size()));
    connect(m_socket, &QIODevice::readyRead, this, &EditConfig::sockReadyRead, Qt::UniqueConnection);
    static const QByteArray get("GET\n");
    setState(EC_GET);
    if (m_socket->write(get) != get.size()) {
        fail(tr("Failed to get configuration - network error"));
        return;
    }
    m_socket->flush();
    setTimeout(TimeoutMs);
}

void EditConfig::reset()
{
    setTimeout(0);
    if (m_socket)
        disconnect(m_socket, &QIODevice::readyRead, this, &EditConfig::sockReadyRead);
    dropCopy();
    m_text.clear();
    m_trailer.clear();
    setState(EC_IDLE);
}

void EditConfig::fail(const QString& text)
{
    setTimeout(0);
    emit log(text);
    setState(EC_FAILED);
    dropCopy();
}

void EditConfig::dropCopy()
{
    if (!m_dir)
        return;
    if (m_edited) {
        m_dir->setAutoRemove(false);
        emit log(tr("Edited configuration kept in %1").arg(copyPath()));
    }
    m_dir.reset();
    m_edited = false;
}

void EditConfig::sockReadyRead()
{
    if (!m_socket)
        return;
    bool progress = true;
    while (progress && m_socket->bytesAvailable() > 0) {
        switch (m_state) {
        case EC_GET:
        case EC_RECEIVING:
        case EC_GET_OK:
        case EC_SET_OK:
            setTimeout(TimeoutMs);
            break;
        default:
            return;
        }
        switch (m_state) {
        case EC_GET:
            progress = readLine();
            break;
        case EC_RECEIVING:
            progress = readBody();
            break;
        case EC_GET_OK:
        case EC_SET_OK:
            progress = readTrailer();
            break;
        default:
            return;
        }
    }
}

bool EditConfig::readLine()
{
    char c = 0;
    while (m_socket->getChar(&c)) {
        qCDebug(lcExchange, "%c", c);
        if (c == '\n') {
            const QByteArray line = m_text;
            m_text.clear();
            handleLine(line);
            return true;
        }
        m_text.append(c);
        if (m_text.size() > MaxLineBytes) {
            fail(tr("Failed to get configuration"));
            return false;
        }
    }
    return false;
}

void EditConfig::handleLine(const QByteArray& line)
{
    qCDebug(lcExchange, "received line \"%s\"", line.constData());
    static const QRegularExpression fileCount(QStringLiteral("^FILE \\d+"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression fileWord(QStringLiteral("^FILE "), QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromLatin1(line);
    if (fileCount.match(text).hasMatch()) {
        // A count that does not read as a number (overflow, letters after the digits) is
        // a protocol error, not an empty file.
        const QByteArray countText = line.mid(5);
        bool ok = false;
        const qint64 n = countText.toLongLong(&ok);
        if (!ok || n < 0) {
            fail(tr("Device sent a bad FILE count: %1").arg(QString::fromLatin1(countText)));
            return;
        }
        if (n > MaxConfigBytes) {
            fail(tr("Failed to get configuration - too large"));
            return;
        }
        qCDebug(lcExchange, "getting %lld bytes of data", static_cast<long long>(n));
        m_text.clear();
        if (n > 0) {
            m_remaining = n;
            m_text.reserve(static_cast<qsizetype>(n));
            emit log(tr("Receiving configuration file..."));
            setState(EC_RECEIVING);
        } else {
            emit log(tr("Empty file received"));
            m_trailer.clear();
            m_remaining = TrailerBytes;
            setState(EC_GET_OK);
        }
        return;
    }
    if (fileWord.match(text).hasMatch()) {
        fail(tr("Failed to get configuration - ") + fromError(line));
        return;
    }
    fail(tr("Failed to get configuration"));
}

bool EditConfig::readBody()
{
    const QByteArray got = m_socket->read(qMin(m_remaining, m_socket->bytesAvailable()));
    if (got.isEmpty())
        return false;
    qCDebug(lcExchange, "%s", got.constData());
    m_text += got;
    m_remaining -= got.size();
    if (m_remaining == 0) {
        qCDebug(lcExchange, "received file");
        m_trailer.clear();
        m_remaining = TrailerBytes;
        setState(EC_GET_OK);
    }
    return true;
}

bool EditConfig::readTrailer()
{
    const QByteArray got = m_socket->read(TrailerBytes - m_trailer.size());
    if (got.isEmpty())
        return false;
    qCDebug(lcExchange, "%s", got.constData());
    m_trailer += got;
    m_remaining = TrailerBytes - m_trailer.size();
    if (m_trailer.size() < TrailerBytes)
        return true;
    const QByteArray upper = m_trailer.toUpper();
    if (m_state == EC_GET_OK) {
        if (upper != "GET OK\n") {
            fail(tr("Error receiving configuration - no tailing OK"));
            return false;
        }
        setTimeout(0);
        emit log(tr("Received file, editing..."));
        setState(EC_EDITING);
        const QString path = saveFile();
        if (!path.isEmpty())
            editFile(path);
        return false;
    }
    if (upper != "SET OK\n") {
        fail(tr("Error sending configuration - no tailing OK: ") + fromError(m_trailer));
        return false;
    }
    setTimeout(0);
    m_edited = false;
    m_dir.reset();
    disconnect(m_socket, &QIODevice::readyRead, this, &EditConfig::sockReadyRead);
    emit log(tr("File sent"));
    setState(EC_IDLE);
    emit done();
    return false;
}

QString EditConfig::saveFile()
{
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1String("/") + QLatin1String(CopyTemplate));
    if (!dir->isValid()) {
        fail(tr("Error: cannot create a temporary directory: %1").arg(dir->errorString()));
        return QString();
    }
    m_dir = std::move(dir);
    const QString path = copyPath();
    qCDebug(lcExchange, "Saving as %s...", qPrintable(path));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || f.write(m_text) != m_text.size() || !f.flush()) {
        fail(tr("Error: cannot open file ") + path);
        return QString();
    }
    f.close();
    m_text.clear();
    return path;
}

void EditConfig::editFile(const QString& path)
{
    const QString program = win32FilterConfName();
    if (program.isEmpty()) {
        fail(tr("No filter editor installed"));
        return;
    }
    auto* editor = new QProcess(this);
    m_editor = editor;
    connect(editor, &QProcess::finished, this, &EditConfig::editorFinished);
    connect(editor, &QProcess::errorOccurred, this, &EditConfig::editorError);
    if (auto* w = qobject_cast<QWidget*>(parent())) {
        m_disabled = w->window();
        m_disabled->setEnabled(false);
    }
    // From here on the copy may hold edits.
    m_edited = true;
    editor->start(program, {QStringLiteral("-f"), path, QStringLiteral("-nofile")});
}

void EditConfig::enableWindow()
{
    if (m_disabled)
        m_disabled->setEnabled(true);
    m_disabled.clear();
}

void EditConfig::editorError(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart)
        return;
    enableWindow();
    const QString why = m_editor ? m_editor->errorString() : QString();
    if (m_editor)
        m_editor->deleteLater();
    if (m_state != EC_EDITING)
        return;
    m_edited = false;
    fail(tr("Cannot start the filter setup program: %1").arg(why));
}

void EditConfig::editorFinished(int exitCode, QProcess::ExitStatus status)
{
    enableWindow();
    if (m_editor)
        m_editor->deleteLater();
    if (m_state != EC_EDITING)
        return;
    if (status != QProcess::NormalExit || exitCode != 0) {
        fail(tr("Filter setup program failed; configuration not sent"));
        return;
    }
    emit log(QStringLiteral("Sending file back to remote..."));
    setState(EC_SENDING);
    sendFile(copyPath());
}

void EditConfig::sendFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        fail(tr("Error: cannot open file ") + path);
        return;
    }
    const QByteArray body = f.readAll();
    f.close();
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
        fail(tr("Error sending configuration - network error"));
        return;
    }
    const QByteArray head = "SET " + QByteArray::number(body.size()) + '\n';
    qint64 sent = 0;
    if (m_socket->write(head) != head.size() || (sent = m_socket->write(body)) != body.size()) {
        fail(tr("Error sending configuration - network error"));
        return;
    }
    m_socket->flush();
    emit log(QStringLiteral("%1/%2 bytes sent").arg(sent).arg(body.size()));
    m_trailer.clear();
    m_remaining = TrailerBytes;
    setState(EC_SET_OK);
    setTimeout(TimeoutMs);
    // A reply may already wait.
    if (m_socket->bytesAvailable() > 0)
        sockReadyRead();
}

} // namespace Remote

QString win32FilterConfName()
{
    const QString app = QCoreApplication::applicationName();
    QString path;
    {
        Remote::Settings settings(app);
        path = settings.readAbsolute(QLatin1Char('/') + app + QLatin1String("/Paths/filterconf"));
    }
    if (path.isEmpty())
        path = QCoreApplication::applicationDirPath() + QLatin1String("/zrfilterconf");
    const QFileInfo fi(path);
    if (fi.isAbsolute() && fi.isFile() && fi.isExecutable())
        return fi.absoluteFilePath();
    Remote::Prompt::current().error(nullptr, tr("Error"), tr("Filter setup program not found: %1").arg(path));
    return QString();
}
