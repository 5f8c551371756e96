#include "ListingText.h"

#include <QStringList>

#include <optional>

namespace {

// At most this many digits are read, so that the value fits a long.
constexpr qsizetype kMaxDigits = 9;

std::optional<long> lineNumber(QStringView text, const QString& label)
{
    const qsizetype at = text.indexOf(label);
    if (at <= 0 || text[at - 1] != QLatin1Char(' ') || at + label.size() >= text.size())
        return std::nullopt;
    qsizetype i = at + label.size();
    if (text[i] != QLatin1Char('.') && text[i] != QLatin1Char(' '))
        return std::nullopt;
    while (i < text.size() && (text[i] == QLatin1Char('.') || text[i] == QLatin1Char(' ')))
        ++i;
    long value = 0;
    qsizetype digits = 0;
    while (i < text.size() && text[i].isDigit() && digits < kMaxDigits) {
        value = value * 10 + text[i].digitValue();
        ++i;
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    return value;
}

} // namespace

long listingNumber(const QString& listing, const QString& label)
{
    for (const QStringView line : QStringView(listing).split(QLatin1Char('\n'))) {
        if (const std::optional<long> value = lineNumber(line, label))
            return *value;
    }
    return -1;
}

QString listingNumbers(const QString& listing, const QString& label)
{
    QStringList values;
    for (const QStringView line : QStringView(listing).split(QLatin1Char('\n'))) {
        if (const std::optional<long> value = lineNumber(line, label))
            values << QString::number(*value);
    }
    return values.join(QLatin1Char(','));
}
