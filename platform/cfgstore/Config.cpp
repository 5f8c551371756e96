#include "Config.h"

#include "StoreFile.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QVariant>
#include <QtDebug>

#include <algorithm>

namespace {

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

QString unreadableText(const QString& fileName)
{
    return QStringLiteral("cannot rewrite unreadable store %1").arg(fileName);
}

// The group part of a full key, "" for the default group.
QString groupOf(const QString& fullKey)
{
    const qsizetype slash = fullKey.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString(QLatin1String("")) : fullKey.left(slash);
}

QString keyOf(const QString& fullKey)
{
    return fullKey.mid(fullKey.lastIndexOf(QLatin1Char('/')) + 1);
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
    if (m_settings->status() == QSettings::FormatError) {
        m_unreadable = true;
        m_error = unreadableText(m_fileName);
    }
}

Config::~Config()
{
    if (m_dirty && !sync())
        qWarning().noquote() << "Config:" << m_error;
}

void Config::setGroup(const QString& group)
{
    m_group = group.isEmpty() ? QString() : group;
}

QString Config::group() const
{
    return m_group;
}

QString Config::fullKey(const QString& key) const
{
    return m_group.isEmpty() ? key : m_group + QLatin1Char('/') + key;
}

std::optional<QString> Config::value(const QString& fullKey) const
{
    if (!m_valid || m_unreadable)
        return std::nullopt;
    const auto pending = m_pending.constFind(fullKey);
    if (pending != m_pending.cend())
        return pending.value();
    const QVariant v = m_settings->value(fullKey);
    if (!v.isValid())
        return std::nullopt;
    // A hand-written unquoted "1,5,6" comes back from QSettings as a list.
    QString s = v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(','))
                                                      : v.toString();
    if (s.isNull())
        s = QLatin1String("");
    return s;
}

QString Config::readEntry(const QString& key, const QString& def) const
{
    return value(fullKey(key)).value_or(def);
}

int Config::readNumEntry(const QString& key, int def) const
{
    const QString s = readEntry(key);
    const qsizetype start = s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+')) ? 1 : 0;
    if (s.size() == start)
        return def;
    for (qsizetype i = start; i < s.size(); ++i) {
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

bool Config::fail(const QString& error)
{
    m_error = error;
    return false;
}

bool Config::writable()
{
    m_dirty = true;
    if (!m_valid)
        return false;
    if (m_unreadable)
        return fail(unreadableText(m_fileName));
    return true;
}

bool Config::put(const QString& key, const QString& value)
{
    if (!writable())
        return false;
    if (value.isNull())
        m_pending.insert(fullKey(key), std::nullopt);
    else
        m_pending.insert(fullKey(key), value);
    return true;
}

bool Config::writeEntry(const QString& key, const QString& value)
{
    return put(key, value);
}

bool Config::writeEntry(const QString& key, const char* value)
{
    return put(key, value ? QString::fromUtf8(value) : QString());
}

bool Config::writeEntry(const QString& key, int value)
{
    return put(key, QString::number(value));
}

bool Config::writeEntry(const QString& key, bool value)
{
    return put(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool Config::writeEntry(const QString& key, const QStringList& value, QChar sep)
{
    QString joined = value.join(sep);
    if (joined.isNull())
        joined = QLatin1String("");
    return put(key, joined);
}

bool Config::deleteEntry(const QString& key)
{
    return put(key, QString());
}

bool Config::hasKey(const QString& key) const
{
    return value(fullKey(key)).has_value();
}

QStringList Config::groupList() const
{
    if (!m_valid || m_unreadable)
        return {};
    QSet<QString> groups;
    const QStringList keys = m_settings->allKeys();
    for (const QString& k : keys) {
        if (value(k))
            groups.insert(groupOf(k));
    }
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        if (it.value())
            groups.insert(groupOf(it.key()));
    }
    groups.remove(QString());
    QStringList list(groups.cbegin(), groups.cend());
    std::sort(list.begin(), list.end());
    return list;
}

QStringList Config::keyList() const
{
    if (!m_valid || m_unreadable)
        return {};
    const QString group = m_group.isEmpty() ? QString(QLatin1String("")) : m_group;
    QSet<QString> keys;
    QStringList all = m_settings->allKeys();
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        all.append(it.key());
    for (const QString& k : std::as_const(all)) {
        if (groupOf(k) == group && value(k))
            keys.insert(keyOf(k));
    }
    QStringList list(keys.cbegin(), keys.cend());
    std::sort(list.begin(), list.end());
    return list;
}

bool Config::sync()
{
    if (!m_valid)
        return false;
    if (m_unreadable)
        return fail(unreadableText(m_fileName));
    if (!m_pending.isEmpty()) {
        switch (writeStoreChanges(m_fileName, m_pending, &m_error)) {
        case StoreWriteResult::Written:
            m_pending.clear();
            break;
        case StoreWriteResult::Unreadable:
            m_unreadable = true;
            return false;
        case StoreWriteResult::Failed:
            m_writeFailed = true;
            return false;
        }
    }
    m_writeFailed = false;
    m_settings->sync();
    if (m_settings->status() == QSettings::FormatError) {
        m_unreadable = true;
        return fail(unreadableText(m_fileName));
    }
    m_dirty = false;
    return true;
}

Config::Status Config::status() const
{
    if (m_unreadable)
        return FormatError;
    if (!m_valid || m_writeFailed)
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
