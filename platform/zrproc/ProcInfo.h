#pragma once
// The device's versions and FPGA type from /proc/zr/info.

#include <QMap>
#include <QString>

class ProcInfo {
public:
    ProcInfo() = default;

    // On failure the previous values stay and errorString() says why.
    bool readData(const QString& path);
    QString getSleeveVer() const { return m_values.value(QStringLiteral("SLEEVE_VER")); }
    QString getFpgaVer() const { return m_values.value(QStringLiteral("FPGA_VER")); }
    // A mode key ("hdlc", "bert", "jitt") or whatever else the device reports.
    QString getFpgaType() const { return m_values.value(QStringLiteral("FPGA_TYPE")); }
    QString getDrvVer() const { return m_values.value(QStringLiteral("DRV_VER")); }
    QString getLiuVer() const { return m_values.value(QStringLiteral("LIU_VER")); }
    QString errorString() const { return m_error; }

private:
    QMap<QString, QString> m_values;
    QString m_error;
};
