#include "ProcData.h"

#include "DeviceClient.h"

#include <QtDebug>

#include <limits>

bool ProcData::readData(const QString& path)
{
    QByteArray bytes;
    QString why;
    if (!ZrProc::readDeviceFile(path, &bytes, &why)) {
        m_error = why;
        return false;
    }
    std::optional<ZrProc::Table> table = ZrProc::parseTable(bytes, path, &why);
    if (!table) {
        m_error = why;
        return false;
    }
    m_table = *table;
    m_error.clear();
    return true;
}

long ProcData::getValue(const QString& key, unsigned index, bool* ok) const
{
    if (index < ZrProc::Ports) {
        for (const ZrProc::TableRow& row : m_table) {
            if (row.key == key) {
                if (ok)
                    *ok = true;
                return row.values[index];
            }
        }
    }
    if (ok)
        *ok = false;
    return 0;
}

void ProcData::setValue(const QString& key, unsigned index, long value)
{
    if (index >= ZrProc::Ports) {
        qWarning("ProcData::setValue: index %u of %s is above %d; ignored", index, qPrintable(key),
                 ZrProc::Ports - 1);
        return;
    }
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max()) {
        qWarning("ProcData::setValue: value %ld of %s does not fit 32 bits; ignored", value, qPrintable(key));
        return;
    }
    for (ZrProc::TableRow& row : m_table) {
        if (row.key == key) {
            row.values[index] = static_cast<qint32>(value);
            return;
        }
    }
    ZrProc::TableRow row;
    row.key = key;
    row.values[index] = static_cast<qint32>(value);
    m_table.append(row);
}

bool ProcData::hasKey(const QString& key) const
{
    bool ok = false;
    getValue(key, 0, &ok);
    return ok;
}

bool ProcData::writeAllData(const QString& path)
{
    QString why;
    if (!ZrProc::writeDeviceTable(path, ZrProc::formatTable(m_table), &why)) {
        m_error = why;
        return false;
    }
    m_error.clear();
    return true;
}
