#pragma once
// Per-program settings of the remote client: an INI file at
// $XDG_CONFIG_HOME/zr/<appName>.conf (~/.config/zr/ when unset or relative).

#include <QSettings>
#include <QStringList>

namespace Remote {

class Settings : public QSettings {
    Q_OBJECT
public:
    explicit Settings(const QString& appName, QObject* parent = nullptr);

    static QString filePathFor(const QString& appName);

    // Group handling is tracked so that absolute keys can be reached while
    // a caller's group is open.
    void beginGroup(const QString& prefix);
    void endGroup();

    QString readEntry(const QString& key, const QString& def = QString());
    int readNumEntry(const QString& key, int def = 0, bool* ok = nullptr);
    // Writes and syncs; false when the file cannot be written.
    bool writeEntry(const QString& key, const QString& value);
    bool writeEntry(const QString& key, const char* value);
    bool writeEntry(const QString& key, int value);

    // The same, with key taken from the top level whatever group is open.
    QString readAbsolute(const QString& key, const QString& def = QString());
    bool writeAbsolute(const QString& key, const QVariant& value);

private:
    template <typename F> auto atTopLevel(F f);

    QStringList m_groups;
};

} // namespace Remote
