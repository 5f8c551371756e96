#include "Config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QVariant>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t StoreFileMode = 0600;
constexpr mode_t StoreDirMode = 0700;

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool validStoreName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("\\A[A-Za-z0-9_][A-Za-z0-9_.-]*\\z"));
    return re.match(name).hasMatch();
}

QString userStoreDir()
{
    const QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        return QDir::homePath() + QStringLiteral("/.config/zr");
    return base + QStringLiteral("/zr");
}

// Creates every missing component of dir with mode 0700; existing ones keep theirs.
bool makeDirPath(const QString& dir, QString* error)
{
    const QString clean = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    QStringList missing;
    QString cur = clean;
    while (!QFileInfo::exists(cur)) {
        missing.prepend(cur);
        const QString parent = QFileInfo(cur).path();
        if (parent == cur)
            break;
        cur = parent;
    }
    for (const QString& d : std::as_const(missing)) {
        const QByteArray path = QFile::encodeName(d);
        if (::mkdir(path.constData(), StoreDirMode) != 0 && errno != EEXIST) {
            *error = QStringLiteral("cannot create directory %1: %2").arg(d, errnoText());
            return false;
        }
        ::chmod(path.constData(), StoreDirMode);
    }
    if (!QFileInfo(clean).isDir()) {
        *error = QStringLiteral("cannot create directory %1: %2")
                     .arg(clean, QString::fromLocal8Bit(std::strerror(ENOTDIR)));
        return false;
    }
    return true;
}

} // namespace

Config::Config(const QString& name, int domain)
{
    if (domain == User) {
        if (!validStoreName(name)) {
            m_error = QStringLiteral("invalid store name \"%1\"").arg(name);
            return;
        }
        m_fileName = userStoreDir() + QLatin1Char('/') + name + QStringLiteral(".conf");
    } else if (domain == File) {
        if (name.isEmpty()) {
            m_error = QStringLiteral("empty store path");
            return;
        }
        m_fileName = name;
    } else {
        m_error = QStringLiteral("invalid store domain %1").arg(domain);
        return;
    }
    m_valid = true;
    m_settings = std::make_unique<QSettings>(m_fileName, QSettings::IniFormat);
    m_settings->setAtomicSyncRequired(true);
    if (m_settings->status() == QSettings::FormatError) {
        m_unreadable = true;
        m_error = QStringLiteral("cannot rewrite unreadable store %1").arg(m_fileName);
    }
}

Config::~Config()
{
    if (m_dirty && !sync())
        qWarning().noquote() << "Config:" << m_error;
}

void Config::setGroup(const QString& group)
{
    m_group = group.isNull() ? QString() : group;
}

QString Config::group() const
{
    return m_group.isEmpty() ? QString(QLatin1String("")) : m_group;
}

QString Config::fullKey(const QString& key) const
{
    return m_group.isEmpty() ? key : m_group + QLatin1Char('/') + key;
}

QString Config::readEntry(const QString& key, const QString& def) const
{
    if (!m_valid || m_unreadable)
        return def;
    const QVariant v = m_settings->value(fullKey(key));
    if (!v.isValid())
        return def;
    // An unquoted hand-written "1,5,6" comes back from QSettings as a list.
    QString s = v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(','))
                                                      : v.toString();
    if (s.isNull())
        s = QLatin1String("");
    return s;
}

int Config::readNumEntry(const QString& key, int def) const
{
    const QString s = readEntry(key);
    if (s.isEmpty())
        return def;
    int start = (s[0] == QLatin1Char('-') || s[0] == QLatin1Char('+')) ? 1 : 0;
    if (start == s.size())
        return def;
    for (int i = start; i < s.size(); ++i) {
        if (s[i] < QLatin1Char('0') || s[i] > QLatin1Char('9'))
            return def;
    }
    bool ok = false;
    const int n = s.toInt(&ok, 10);
    return ok ? n : def;
}

bool Config::readBoolEntry(const QString& key, bool def) const
{
    const QString s = readEntry(key);
    if (s == QLatin1String("1") || s == QLatin1String("true"))
        return true;
    if (s == QLatin1String("0") || s == QLatin1String("false"))
        return false;
    return def;
}

QStringList Config::readListEntry(const QString& key, QChar sep) const
{
    const QString s = readEntry(key);
    if (s.isEmpty())
        return {};
    return s.split(sep, Qt::KeepEmptyParts);
}

bool Config::writable()
{
    m_dirty = true;
    if (!m_valid)
        return false;
    if (m_unreadable) {
        m_error = QStringLiteral("cannot rewrite unreadable store %1").arg(m_fileName);
        return false;
    }
    return true;
}

bool Config::writeEntry(const QString& key, const QString& value)
{
    if (!writable())
        return false;
    if (value.isNull())
        m_settings->remove(fullKey(key));
    else
        m_settings->setValue(fullKey(key), value);
    return true;
}

bool Config::writeEntry(const QString& key, const char* value)
{
    return writeEntry(key, value ? QString::fromUtf8(value) : QString());
}

bool Config::writeEntry(const QString& key, int value)
{
    return writeEntry(key, QString::number(value));
}

bool Config::writeEntry(const QString& key, bool value)
{
    return writeEntry(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool Config::writeEntry(const QString& key, const QStringList& value, QChar sep)
{
    QString joined = value.join(sep);
    if (joined.isNull())
        joined = QLatin1String("");
    return writeEntry(key, joined);
}

bool Config::deleteEntry(const QString& key)
{
    return writeEntry(key, QString());
}

bool Config::hasKey(const QString& key) const
{
    return m_valid && !m_unreadable && m_settings->contains(fullKey(key));
}

QStringList Config::groupList() const
{
    if (!m_valid || m_unreadable)
        return {};
    return m_settings->childGroups();
}

QStringList Config::keyList() const
{
    if (!m_valid || m_unreadable)
        return {};
    if (m_group.isEmpty())
        return m_settings->childKeys();
    m_settings->beginGroup(m_group);
    const QStringList keys = m_settings->childKeys();
    m_settings->endGroup();
    return keys;
}

// Makes sure the directory exists (0700) and the file exists (0600) before
// QSettings replaces it: the replacement keeps the existing file's mode.
bool Config::prepareFile()
{
    const QFileInfo fi(m_fileName);
    if (!makeDirPath(fi.absolutePath(), &m_error))
        return false;
    if (fi.exists())
        return true;
    const QByteArray path = QFile::encodeName(m_fileName);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, StoreFileMode);
    if (fd < 0) {
        if (errno == EEXIST)
            return true;
        m_error = QStringLiteral("cannot create store %1: %2").arg(m_fileName, errnoText());
        return false;
    }
    ::fchmod(fd, StoreFileMode);
    ::close(fd);
    return true;
}

bool Config::sync()
{
    if (!m_valid)
        return false;
    if (m_unreadable) {
        m_error = QStringLiteral("cannot rewrite unreadable store %1").arg(m_fileName);
        return false;
    }
    bool created = false;
    if (m_dirty) {
        created = !QFileInfo::exists(m_fileName);
        if (!prepareFile())
            return false;
    }
    m_settings->sync();
    switch (m_settings->status()) {
    case QSettings::NoError:
        m_dirty = false;
        return true;
    case QSettings::FormatError:
        m_unreadable = true;
        m_error = QStringLiteral("cannot rewrite unreadable store %1").arg(m_fileName);
        break;
    case QSettings::AccessError:
        m_error = QStringLiteral("cannot write store %1").arg(m_fileName);
        break;
    }
    if (created) {
        QFileInfo fi(m_fileName);
        if (fi.exists() && fi.size() == 0)
            QFile::remove(m_fileName);
    }
    return false;
}

Config::Status Config::status() const
{
    if (m_unreadable)
        return FormatError;
    if (!m_valid)
        return AccessError;
    switch (m_settings->status()) {
    case QSettings::NoError:
        return Ok;
    case QSettings::FormatError:
        return FormatError;
    case QSettings::AccessError:
        break;
    }
    return AccessError;
}

bool Config::isValid() const
{
    return m_valid;
}

QString Config::errorString() const
{
    return m_error;
}

QString Config::fileName() const
{
    return m_fileName;
}
