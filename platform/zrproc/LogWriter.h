#pragma once
// Writes error lines of the device tools into the event log.

#include <QString>

namespace Remote {

class LogWriter {
public:
    LogWriter() = default;
    // An "error" entry under the application's name; false (and a warning) when
    // the entry could not be written.
    bool write(const QString& text);
};

} // namespace Remote
