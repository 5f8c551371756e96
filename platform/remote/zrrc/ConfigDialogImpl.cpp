#include "ConfigDialogImpl.h"

#include "Settings.h"
#include "ui_ConfigDialog.h"

#include <QDialogButtonBox>

namespace Remote {

namespace {
const char* const KeyHost = "host";
const char* const KeyPort = "port";
const char* const KeyUser = "user";
} // namespace

ConfigDialogImpl::ConfigDialogImpl(Settings* settings, QWidget* parent, const char* name, bool modal,
                                   Qt::WindowFlags f, std::unique_ptr<PasswordStore> store)
    : QDialog(parent, f)
    , m_ui(std::make_unique<Ui::ConfigDialog>())
    , m_settings(settings)
    , m_store(store ? std::move(store) : createDefaultPasswordStore())
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
    m_ui->setupUi(this);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &ConfigDialogImpl::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &ConfigDialogImpl::reject);

    if (m_settings) {
        m_group = m_settings->group();
        const QString prefix = m_group.isEmpty() ? QString() : m_group + QLatin1Char('/');
        m_host = m_settings->readAbsolute(prefix + QLatin1String(KeyHost));
        bool ok = false;
        const int port = m_settings->readAbsolute(prefix + QLatin1String(KeyPort)).toInt(&ok);
        if (ok && port >= 1 && port <= 65535)
            m_port = static_cast<unsigned short>(port);
        m_user = m_settings->readAbsolute(prefix + QLatin1String(KeyUser));
    }
    if (m_store && !m_user.isEmpty() && !m_host.isEmpty()) {
        if (auto pw = m_store->read(storeKey())) {
            m_passwd = *pw;
            m_hasPassword = true;
        }
    }
    showValues();
}

ConfigDialogImpl::~ConfigDialogImpl() = default;

QString ConfigDialogImpl::storeKey() const
{
    return m_group + QLatin1Char('/') + m_user + QLatin1Char('@') + m_host + QLatin1Char(':')
        + QString::number(m_port);
}

void ConfigDialogImpl::showValues()
{
    m_ui->hostEdit->setText(m_host);
    m_ui->portSpin->setValue(m_port);
    m_ui->userEdit->setText(m_user);
    m_ui->passwdEdit->setText(m_passwd);
    m_ui->reasonLabel->clear();
}

QString ConfigDialogImpl::reason() const
{
    return m_ui->reasonLabel->text();
}

bool ConfigDialogImpl::isValidUser(const QString& user)
{
    if (user.isEmpty() || user.size() > MaxUserLength)
        return false;
    for (QChar c : user) {
        if (c.unicode() < 0x21 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

QString ConfigDialogImpl::validate(const QString& host, const QString& user)
{
    if (host.isEmpty())
        return tr("The host name is empty");
    for (QChar c : host) {
        if (c.isSpace())
            return tr("The host name contains a blank");
    }
    if (user.isEmpty() || user.size() > MaxUserLength)
        return tr("The user name must have 1 to %1 characters").arg(MaxUserLength);
    if (!isValidUser(user))
        return tr("The user name may hold only printable ASCII characters without blanks");
    return QString();
}

void ConfigDialogImpl::accept()
{
    const QString host = m_ui->hostEdit->text();
    const QString user = m_ui->userEdit->text();
    const QString why = validate(host, user);
    if (!why.isEmpty()) {
        m_ui->reasonLabel->setText(why);
        return;
    }
    m_host = host;
    m_port = static_cast<unsigned short>(m_ui->portSpin->value());
    m_user = user;
    m_passwd = m_ui->passwdEdit->text();
    m_hasPassword = !m_passwd.isEmpty();
    if (m_settings) {
        const QString prefix = m_group.isEmpty() ? QString() : m_group + QLatin1Char('/');
        m_settings->writeAbsolute(prefix + QLatin1String(KeyHost), m_host);
        m_settings->writeAbsolute(prefix + QLatin1String(KeyPort), QString::number(m_port));
        m_settings->writeAbsolute(prefix + QLatin1String(KeyUser), m_user);
    }
    if (m_store) {
        if (m_passwd.isEmpty())
            m_store->remove(storeKey());
        else
            m_store->write(storeKey(), m_passwd);
    }
    m_ui->reasonLabel->clear();
    QDialog::accept();
}

void ConfigDialogImpl::reject()
{
    showValues();
    QDialog::reject();
}

} // namespace Remote
