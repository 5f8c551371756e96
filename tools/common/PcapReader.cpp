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

namespace {

bool readFile(const QString& path, QByteArray* data, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot open \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    *data = file.readAll();
    return true;
}

} // namespace

bool readPcap(const QString& path, PcapFrames* out, QString* error)
{
    QByteArray data;
    if (!readFile(path, &data, error))
        return false;
    if (!parsePcap(data, out, error)) {
        *error = QStringLiteral("\"%1\": %2").arg(path, *error);
        return false;
    }
    return true;
}

bool readPcapImage(const QString& path, PcapImage* out, QString* error)
{
    if (!readFile(path, &out->data, error))
        return false;
    std::string why;
    const auto records = zrtool::pcapRecords(reinterpret_cast<const uint8_t*>(out->data.constData()),
                                             std::size_t(out->data.size()), &why, &out->linkType);
    if (!records) {
        *error = QStringLiteral("\"%1\": %2").arg(path, QString::fromStdString(why));
        return false;
    }
    out->frames.clear();
    out->frames.reserve(records->size());
    for (const std::span<const uint8_t> r : *records)
        out->frames.emplace_back(reinterpret_cast<const char*>(r.data()), qsizetype(r.size()));
    return true;
}
