#pragma once

#include <QChar>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QSettings;

// A named key/value store kept as an INI file (UTF-8).
//
// Domain User: the per-user store NAME in $XDG_CONFIG_HOME/zr/NAME.conf
// (~/.config when the variable is unset, empty or relative). Domain File: the
// file path as given. Keys outside any group form the default group.
//
// A null value means "absent": writeEntry(key, QString()) removes the key, and
// reading an absent key gives the caller's default. An empty value is kept and
// reads back as an empty, non-null string.
//
// Changes are merged into the file on sync() (keys written meanwhile by other
// objects or processes survive) and the file is replaced atomically. The
// destructor syncs pending changes and warns on failure; callers that must know
// call sync() and check its result. A file that failed to parse reads as
// defaults and is never written back.
class Config
{
public:
    enum { File = 0, User = 1 };
    enum Status { Ok, AccessError, FormatError };

    Config(const QString& name, int domain);
    ~Config();
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    // A null or empty name selects the default group.
    void setGroup(const QString& group);
    QString group() const;

    QString readEntry(const QString& key, const QString& def = QString()) const;
    int readNumEntry(const QString& key, int def = 0) const;
    bool readBoolEntry(const QString& key, bool def = false) const;
    QStringList readListEntry(const QString& key, QChar sep = QLatin1Char(',')) const;

    // Writes return false when the store is invalid or unreadable.
    bool writeEntry(const QString& key, const QString& value);
    bool writeEntry(const QString& key, const char* value);
    bool writeEntry(const QString& key, int value);
    bool writeEntry(const QString& key, bool value);
    bool writeEntry(const QString& key, const QStringList& value, QChar sep = QLatin1Char(','));
    bool deleteEntry(const QString& key);

    bool hasKey(const QString& key) const;
    QStringList groupList() const;
    // Keys of the current group.
    QStringList keyList() const;

    bool sync();
    Status status() const;
    bool isValid() const;
    QString errorString() const;
    QString fileName() const;

private:
    QString fullKey(const QString& key) const;
    std::optional<QString> value(const QString& fullKey) const;
    bool writable();
    bool put(const QString& key, const QString& value);
    bool fail(const QString& error);
    bool writeMerged();

    QString m_fileName;
    QString m_group;
    QString m_error;
    // Reads the file as it is on disk; it never holds changes of its own.
    std::unique_ptr<QSettings> m_settings;
    // Changes not yet written, by full key; nullopt removes the key.
    QMap<QString, std::optional<QString>> m_pending;
    bool m_valid = false;
    bool m_unreadable = false;
    bool m_writeFailed = false;
    // A write was asked for since the last successful sync.
    bool m_dirty = false;
};
