#include "PcapReader.h"

#include "PcapFile.h"

#include <QFile>

bool parsePcap(const QByteArray& data, PcapFrames* out, QString* error)
{
    std::string why;
    const auto frames = zrtool::parsePcap(reinterpret_cast<const uint8_t*>(data.constData()),
                                          std::size_t(data.size()), &why, &out->linkType);
    if (!frames) {
        *error = QString::fromStdString(why);
        return false;
    }
    out->frames.clear();
    for (const zrtool::Bytes& f : *frames)
        out->frames.append(QByteArray(reinterpret_cast<const char*>(f.data()), qsizetype(f.size())));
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
    return true;
}
