#include "Settings.h"

#include <QDir>
#include <QFileInfo>

namespace Remote {

QString Settings::filePathFor(const QString& appName)
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QLatin1String("/.config");
    return base + QLatin1String("/zr/") + appName + QLatin1String(".conf");
}

Settings::Settings(const QString& appName, QObject* parent)
    : QSettings(filePathFor(appName), QSettings::IniFormat, parent)
{
}

void Settings::beginGroup(const QString& prefix)
{
    m_groups.append(prefix);
    QSettings::beginGroup(prefix);
}

void Settings::endGroup()
{
    if (!m_groups.isEmpty())
        m_groups.removeLast();
    QSettings::endGroup();
}

QString Settings::readEntry(const QString& key, const QString& def)
{
    const QVariant v = value(key);
    return v.isValid() ? v.toString() : def;
}

int Settings::readNumEntry(const QString& key, int def, bool* ok)
{
    const QVariant v = value(key);
    bool good = false;
    int n = v.isValid() ? v.toString().toInt(&good) : 0;
    if (ok)
        *ok = good;
    return good ? n : def;
}

bool Settings::writeEntry(const QString& key, const QString& value)
{
    setValue(key, value);
    sync();
    return status() == QSettings::NoError;
}

bool Settings::writeEntry(const QString& key, const char* value)
{
    return writeEntry(key, QString::fromUtf8(value));
}

bool Settings::writeEntry(const QString& key, int value)
{
    return writeEntry(key, QString::number(value));
}

template <typename F> auto Settings::atTopLevel(F f)
{
    for (qsizetype i = 0; i < m_groups.size(); ++i)
        QSettings::endGroup();
    auto result = f();
    for (const QString& g : std::as_const(m_groups))
        QSettings::beginGroup(g);
    return result;
}

QString Settings::readAbsolute(const QString& key, const QString& def)
{
    return atTopLevel([&] { return readEntry(key, def); });
}

bool Settings::writeAbsolute(const QString& key, const QVariant& v)
{
    return atTopLevel([&] {
        setValue(key, v);
        sync();
        return status() == QSettings::NoError;
    });
}

} // namespace Remote
