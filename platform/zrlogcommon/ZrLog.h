#pragma once
// The event log: one UTF-8 line per entry, "time TAB module TAB type TAB message LF",
// appended by many programs and read by the log viewer. docs/event-log.md has the format.

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

namespace ZrLog {

constexpr qsizetype MaxEntryBytes = 4096;
constexpr qsizetype MaxFieldChars = 64; // module and type
constexpr qsizetype MaxDecodedLineBytes = 64 * 1024;

struct Entry {
    QString time; // as written, "YYYY-MM-DDThh:mm:ssZ" in UTC
    QString module;
    QString type;
    QString message;
};

// $ZR_EVENT_LOG when absolute, else $XDG_STATE_HOME/zr/events.log, else
// ~/.local/state/zr/events.log. Resolved at each call.
QString defaultPath();

// The line for one entry, LF included: fields escaped, module and type cut to 64
// characters, the whole at most MaxEntryBytes.
QByteArray encodeEntry(const QDateTime& time, const QString& module, const QString& type,
                       const QString& message);

// One line without its LF (a trailing CR is dropped); at most the first
// MaxDecodedLineBytes are decoded.
Entry decodeEntry(QByteArrayView line);

// Appends one entry stamped now to defaultPath() in a single write. On failure gives
// false and, when error is given, "<path>: <reason>".
bool append(const QString& module, const QString& type, const QString& message,
            QString* error = nullptr);

} // namespace ZrLog
