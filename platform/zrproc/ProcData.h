#pragma once
// One device table (/proc/zr/pcm/config and the like), read and written whole.

#include "DeviceFiles.h"

#include <QString>

class ProcData {
public:
    ProcData() = default;

    // On failure the table keeps what it held and errorString() says why.
    bool readData(const QString& path);
    // 0 with *ok false for a missing key or an index above 3.
    long getValue(const QString& key, unsigned index, bool* ok = nullptr) const;
    // A missing key is appended; an index above 3 is ignored with a warning.
    void setValue(const QString& key, unsigned index, long value);
    // True only when the device answered 200.
    bool writeAllData(const QString& path);
    bool hasKey(const QString& key) const;
    QString errorString() const { return m_error; }

private:
    ZrProc::Table m_table;
    QString m_error;
};
