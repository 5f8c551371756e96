#include "PcapReader.h"

#include "PcapFile.h"

#include <QFile>

namespace {

std::optional<zrtool::PcapScan> scan(const QByteArray& data, QString* error)
{
    std::string why;
    auto result = zrtool::scanPcap(reinterpret_cast<const uint8_t*>(data.constData()),
                                   std::size_t(data.size()), &why);
    if (!result)
        *error = QString::fromStdString(why);
    return result;
}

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

QString withPath(const QString& path, const std::string& text)
{
    return text.empty() ? QString() : path + QStringLiteral(": ") + QString::fromStdString(text);
}

} // namespace

bool parsePcap(const QByteArray& data, PcapFrames* out, QString* error)
{
    const auto found = scan(data, error);
    if (!found)
        return false;
    out->linkType = found->linkType;
    out->frames.clear();
    for (const std::span<const uint8_t> r : found->records)
        out->frames.append(QByteArray(reinterpret_cast<const char*>(r.data()), qsizetype(r.size())));
    out->warning = QString::fromStdString(found->warning);
    out->damage = QString::fromStdString(found->damage);
    return true;
}

bool readPcap(const QString& path, PcapFrames* out, QString* error)
{
    QByteArray data;
    if (!readFile(path, &data, error))
        return false;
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

bool readPcapImage(const QString& path, PcapImage* out, QString* error)
{
    if (!readFile(path, &out->data, error))
        return false;
    const auto found = scan(out->data, error);
    if (!found) {
        *error = QStringLiteral("\"%1\": %2").arg(path, *error);
        return false;
    }
    out->linkType = found->linkType;
    out->frames.clear();
    out->frames.reserve(found->records.size());
    for (const std::span<const uint8_t> r : found->records)
        out->frames.emplace_back(reinterpret_cast<const char*>(r.data()), qsizetype(r.size()));
    out->warning = withPath(path, found->warning);
    out->damage = withPath(path, found->damage);
    return true;
}
