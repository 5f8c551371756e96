#include "ProcInfo.h"

#include "DeviceClient.h"
#include "DeviceFiles.h"

bool ProcInfo::readData(const QString& path)
{
    if (path != ZrProc::infoPath()) {
        m_error = QStringLiteral("not a device file: %1").arg(path);
        return false;
    }
    QByteArray bytes;
    if (!ZrProc::readDeviceFile(path, &bytes, &m_error))
        return false;
    m_values = ZrProc::parseInfo(bytes);
    m_error.clear();
    return true;
}
