#pragma once
// Collects the debug lines written while it lives (one at a time per process). Lines
// of other kinds also go on to the handler that was installed before.

#include <QString>
#include <QStringList>

class DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    QStringList lines() const;
    // Lines that start with the text.
    int count(const QString& start) const;
};
