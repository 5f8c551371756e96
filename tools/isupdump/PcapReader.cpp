#include "PcapReader.h"

#include "ss7frames.h"

#include <QFile>
#include <QStringList>

bool parsePcap(const QByteArray& data, PcapFrames* out, QString* error)
{
    std::string why;
    const auto frames = ss7frames::parsePcap(reinterpret_cast<const uint8_t*>(data.constData()),
                                             std::size_t(data.size()), &why, &out->linkType);
    if (!frames) {
        *error = QString::fromStdString(why);
        return false;
    }
    out->frames.clear();
    for (const ss7frames::Bytes& f : *frames)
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

long listingNumber(const QString& listing, const QString& label)
{
    for (const QString& line : listing.split(QLatin1Char('\n'))) {
        // "<offset> <bits> <label>....... <value>": the label follows a blank.
        const QString& text = line;
        const qsizetype at = text.indexOf(label);
        if (at <= 0 || text[at - 1] != QLatin1Char(' ') || at + label.size() >= text.size())
            continue;
        qsizetype i = at + label.size();
        if (text[i] != QLatin1Char('.') && text[i] != QLatin1Char(' '))
            continue;
        while (i < text.size() && (text[i] == QLatin1Char('.') || text[i] == QLatin1Char(' ')))
            ++i;
        long value = 0;
        qsizetype digits = 0;
        while (i < text.size() && text[i].isDigit() && digits < 9) {
            value = value * 10 + text[i].digitValue();
            ++i;
            ++digits;
        }
        if (digits > 0)
            return value;
    }
    return -1;
}
