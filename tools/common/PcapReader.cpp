#include "PcapReader.h"

#include "PcapFile.h"

#include <QFile>

bool parsePcap(const QByteArray& data, PcapFrames* out, QString* error)
{
    std::string why;
    const auto scan = zrtool::scanPcap(reinterpret_cast<const uint8_t*>(data.constData()),
                                       std::size_t(data.size()), &why);
    if (!scan) {
        *error = QString::fromStdString(why);
        return false;
    }
    out->linkType = scan->linkType;
    out->frames.clear();
    for (const zrtool::Bytes& f : scan->frames)
        out->frames.append(QByteArray(reinterpret_cast<const char*>(f.data()), qsizetype(f.size())));
    out->warning = QString::fromStdString(scan->warning);
    out->damage = QString::fromStdString(scan->damage);
    return true;
}

bool readPcap(const QString& path, PcapFrames* out, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot open \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray data = file.readAll();
    if (!parsePcap(data, out, error)) {
        *error = QStringLiteral("\"%1\": %2").arg(path, *error);
        return false;
    }
    const QString prefix = path + QStringLiteral(": ");
    if (!out->warning.isEmpty())
        out->warning.prepend(prefix);
    if (!out->damage.isEmpty())
        out->damage.prepend(prefix);
    return true;
}
