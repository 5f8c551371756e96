#include "monwidgetimpl.h"

#include "editconfig.h"
#include "filechoose.h"
#include "monwidget.h"
#include "process.h"
#include "tracewriter.h"

#include <ConfigDialogImpl.h>
#include <Prompt.h>
#include <RCLogin.h>
#include <Settings.h>

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QTcpSocket>
#include <QVBoxLayout>

namespace {

const QString SettingsGroup = QStringLiteral("/monitor");
const QString FileNameKey = QStringLiteral("filename");
const QString FileSizeKey = QStringLiteral("filesize");

} // namespace

namespace Remote {

MonWidgetImpl::MonWidgetImpl(Settings* settings, QWidget* parent, const char* name)
    : RemoteWidget(settings, parent, name)
{
    setWindowTitle(MonWidgetImpl::name());

    m_socket = new QTcpSocket(this);
    m_socket->setObjectName(QStringLiteral("monSocket"));
    connect(m_socket, &QAbstractSocket::hostFound, this, &MonWidgetImpl::sockHostFound);
    connect(m_socket, &QAbstractSocket::connected, this, &MonWidgetImpl::sockConnected);
    // Queued: the cleanup aborts the socket, which must not happen inside its own signal.
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &MonWidgetImpl::sockError, Qt::QueuedConnection);

    m_login = new RCLogin(m_socket, this);
    connect(m_login, &RCLogin::error, this, &MonWidgetImpl::ifaceError);
    connect(m_login, &RCLogin::error, this, [this] { cleanup(false); });
    connect(m_login, &RCLogin::loggedIn, this, &MonWidgetImpl::ifaceLoggedIn);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_form = new MonWidget(this);
    connect(m_form->editFilterSettings, &QPushButton::clicked, this, &MonWidgetImpl::editFilterSettingsClicked);
    layout->addWidget(m_form);
    connect(m_form->startStop, &QPushButton::clicked, this, &MonWidgetImpl::startStopClicked);

    if (m_settings)
        m_settings->beginGroup(SettingsGroup);
    m_dialog = new ConfigDialogImpl(m_settings, this, nullptr, false, {});
    if (m_settings)
        m_settings->endGroup();
    m_dialog->hide();

    m_editConfig = new EditConfig(m_socket, this, "EditConfig");
    connect(m_editConfig, &EditConfig::log, this, &MonWidgetImpl::ifaceError);
    connect(m_editConfig, &EditConfig::stateChanged, this, &MonWidgetImpl::refreshButtons);

    m_dataRecv = new Process(m_socket, this, "DataRecv");
    connect(m_dataRecv, &Process::log, this, &MonWidgetImpl::ifaceError);
    connect(m_dataRecv, &Process::stateChanged, this, &MonWidgetImpl::refreshButtons);
    connect(m_dataRecv, &Process::stateChanged, this, &MonWidgetImpl::dataRecvStateChanged);

    m_writer = new TraceWriter(this, "Trace Writer");
    connect(m_writer, &TraceWriter::packetsWritten, this, &MonWidgetImpl::packetsWritten);
    connect(m_writer, &TraceWriter::logMessage, this, &MonWidgetImpl::logMessage);

    m_connectTimer.setSingleShot(true);
    m_connectTimer.setInterval(ConnectTimeoutMs);
    connect(&m_connectTimer, &QTimer::timeout, this, &MonWidgetImpl::connectTimedOut);

    m_form->fileChoose->setSave(true);
    refreshButtons();
    m_form->progressLine->clear();
    readSettings();
}

MonWidgetImpl::~MonWidgetImpl()
{
    writeSettings();
    deactivateMenu();
    // The children outlive this part of the object: none may call back into it.
    for (QObject* child : {static_cast<QObject*>(m_socket), static_cast<QObject*>(m_login),
                           static_cast<QObject*>(m_editConfig), static_cast<QObject*>(m_dataRecv),
                           static_cast<QObject*>(m_writer)})
        disconnect(child, nullptr, this, nullptr);
    m_dataRecv->reset();
    m_socket->abort();
}

QString MonWidgetImpl::name()
{
    return tr("Data analyzer");
}

QString MonWidgetImpl::socketErrorText(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return tr("Connection refused");
    case QAbstractSocket::HostNotFoundError:
        return tr("Host not found");
    case QAbstractSocket::RemoteHostClosedError:
        return QString();
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::SocketTimeoutError:
        return tr("Error reading from network");
    default:
        return tr("Unknown network error");
    }
}

void MonWidgetImpl::readSettings()
{
    if (!m_settings)
        return;
    m_settings->beginGroup(SettingsGroup);
    m_form->fileChoose->line().setText(m_settings->readEntry(FileNameKey, QString()));
    m_form->fileSize->setText(m_settings->readEntry(FileSizeKey, QString()));
    m_settings->endGroup();
}

void MonWidgetImpl::writeSettings()
{
    if (!m_settings)
        return;
    m_settings->beginGroup(SettingsGroup);
    m_settings->writeEntry(FileNameKey, m_form->fileChoose->line().text());
    m_settings->writeEntry(FileSizeKey, m_form->fileSize->text());
    m_settings->endGroup();
}

void MonWidgetImpl::connectRemote()
{
    if (m_session)
        return;
    if (!m_dialog->hasPassword()) {
        optionsPressed();
        if (m_dialog->result() != QDialog::Accepted || !m_dialog->hasPassword()) {
            emit logMessage(tr("Cancelled"));
            return;
        }
    }
    m_session = true;
    m_reached = false;
    m_host = m_dialog->host();
    emit logMessage(tr("Looking up host") + QLatin1Char(' ') + m_host);
    m_connectTimer.start();
    m_socket->connectToHost(m_host, m_dialog->port());
}

void MonWidgetImpl::connectTimedOut()
{
    if (!m_session || m_reached)
        return;
    m_socket->abort();
    m_session = false;
    emit logMessage(tr("Connection timed out"));
    refreshButtons();
}

void MonWidgetImpl::sockHostFound()
{
    emit logMessage(tr("Host") + QLatin1Char(' ') + m_host + tr(" found, connecting..."));
}

void MonWidgetImpl::sockConnected()
{
    m_connectTimer.stop();
    m_reached = true;
    emit logMessage(tr("Connected logging in..."));
    m_login->login(m_dialog->user(), m_dialog->passwd());
}

void MonWidgetImpl::sockError(QAbstractSocket::SocketError error)
{
    if (!m_session)
        return;
    if (error == QAbstractSocket::RemoteHostClosedError) {
        cleanup(true);
        return;
    }
    emit logMessage(socketErrorText(error));
    if (m_reached) {
        cleanup(false);
        return;
    }
    m_connectTimer.stop();
    m_socket->abort();
    m_session = false;
    refreshButtons();
}

void MonWidgetImpl::ifaceError(const QString& text)
{
    emit logMessage(text);
}

void MonWidgetImpl::ifaceLoggedIn()
{
    setConnected(true);
    emit logMessage(tr("Logged in"));
    refreshButtons();
}

void MonWidgetImpl::disconnectRemote()
{
    cleanup(false);
}

void MonWidgetImpl::closeWriter()
{
    if (m_writer->isOpened())
        m_writer->close();
    disconnect(m_dataRecv, &Process::pushData, m_writer, &TraceWriter::write);
}

void MonWidgetImpl::cleanup(bool peerClosed)
{
    if (!m_session)
        return;
    m_session = false;
    m_connectTimer.stop();
    m_dataRecv->reset();
    closeWriter();
    m_editConfig->reset();
    m_socket->abort();
    setConnected(false);
    emit logMessage(peerClosed ? tr("Connection closed by remote host") : tr("Connection closed"));
    refreshButtons();
}

void MonWidgetImpl::setMenu(QMenu* menu)
{
    if (menu == m_menu)
        return;
    if (m_menu)
        deactivateMenu();
    m_menu = menu;
    activateMenu();
}

void MonWidgetImpl::activateMenu()
{
    if (!m_menu || m_options)
        return;
    m_options = m_menu->addAction(tr("Options"), this, &MonWidgetImpl::optionsPressed);
}

void MonWidgetImpl::deactivateMenu()
{
    if (!m_options)
        return;
    if (m_menu)
        m_menu->removeAction(m_options);
    delete m_options.data();
}

void MonWidgetImpl::optionsPressed()
{
    if (m_settings)
        m_settings->beginGroup(SettingsGroup);
    m_dialog->exec();
    if (m_settings)
        m_settings->endGroup();
}

void MonWidgetImpl::editFilterSettingsClicked()
{
    if (!isConnected() || m_dataRecv->state() > Process::ST_STOPPED)
        return;
    m_editConfig->start();
}

void MonWidgetImpl::startStopClicked()
{
    const Process::STATE state = m_dataRecv->state();
    if (state != Process::ST_STOPPED && state != Process::ST_FAILED) {
        // The writer stays open until the device confirms the stop.
        m_dataRecv->stop();
        return;
    }
    if (!isConnected() || m_editConfig->running() || !readyStart())
        return;
    connect(m_dataRecv, &Process::pushData, m_writer, &TraceWriter::write, Qt::UniqueConnection);
    m_dataRecv->start();
}

bool MonWidgetImpl::readyStart()
{
    const QString path = m_form->fileChoose->line().text();
    if (QFileInfo::exists(path)
        && !Prompt::current().question(this, tr("Overwrite file"), tr("This will overwrite file\n") + path)) {
        emit logMessage(tr("Cancelled"));
        return false;
    }
    bool ok = false;
    const unsigned size = m_form->fileSize->text().toUInt(&ok, 10);
    if (!ok) {
        emit logMessage(tr("Wrong size stated"));
        return false;
    }
    if (!m_writer->open(path, size)) {
        emit logMessage(tr("cannot open file ") + path);
        emit logMessage(m_writer->lastError());
        return false;
    }
    return true;
}

void MonWidgetImpl::dataRecvStateChanged()
{
    const Process::STATE state = m_dataRecv->state();
    if (state == Process::ST_STOPPED || state == Process::ST_FAILED)
        closeWriter();
}

void MonWidgetImpl::refreshButtons()
{
    m_form->setEnabled(isConnected());
    const bool capturing = m_dataRecv->state() > Process::ST_STOPPED;
    m_form->editFilterSettings->setEnabled(!capturing);
    m_form->startStop->setEnabled(!m_editConfig->running());
    m_form->startStop->setText(capturing ? tr("Stop") : tr("Start"));
}

void MonWidgetImpl::packetsWritten(unsigned long count)
{
    m_form->progressLine->setText(QString::number(count) + QLatin1Char(' ') + tr("packets"));
}

} // namespace Remote
