/*
 * Picks numbers or words out of a decoder's listing by field label. The public functions split the
 * listing at line breaks and pass each line to lineNumber or lineWord, which accept a label under
 * the same conditions and differ in what they read after the dots and blanks. Lines that do not
 * fit are skipped.
 */
#include "ListingText.h"

#include <QStringList>

#include <optional>

namespace {

// At most this many digits are read, so that the value fits a long.
constexpr qsizetype kMaxDigits = 9;

std::optional<long> lineNumber(QStringView text, const QString& label)
{
    const qsizetype at = text.indexOf(label);
    // The first occurrence of the label decides: it must stand after a blank and have something
    // behind it, so a label that starts or ends the line does not count.
    if (at <= 0 || text[at - 1] != QLatin1Char(' ') || at + label.size() >= text.size())
        return std::nullopt;
    qsizetype i = at + label.size();
    // Keeps the label "Length" from matching a line that reads "Length2".
    if (text[i] != QLatin1Char('.') && text[i] != QLatin1Char(' '))
        return std::nullopt;
    while (i < text.size() && (text[i] == QLatin1Char('.') || text[i] == QLatin1Char(' ')))
        ++i;
    long value = 0;
    qsizetype digits = 0;
    // Stops at the first non-digit, so "16 (x)" gives 16 and "1F" gives 1. Digits after the ninth
    // are ignored: "1234567890" gives 123456789.
    while (i < text.size() && text[i].isDigit() && digits < kMaxDigits) {
        value = value * 10 + text[i].digitValue();
        ++i;
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    return value;
}

// The value word after the label; empty when the line does not carry the label or no
// letter or digit follows it.
QStringView lineWord(QStringView text, const QString& label)
{
    // The same tests as in lineNumber(); change both together, or numbers and words will come from
    // different lines.
    const qsizetype at = text.indexOf(label);
    if (at <= 0 || text[at - 1] != QLatin1Char(' ') || at + label.size() >= text.size())
        return {};
    qsizetype i = at + label.size();
    if (text[i] != QLatin1Char('.') && text[i] != QLatin1Char(' '))
        return {};
    while (i < text.size() && (text[i] == QLatin1Char('.') || text[i] == QLatin1Char(' ')))
        ++i;
    const qsizetype start = i;
    while (i < text.size() && text[i].isLetterOrNumber())
        ++i;
    // A view into the listing, not a copy, which is why listingWords() converts it before storing
    // it.
    return text.mid(start, i - start);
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

QString listingWords(const QString& listing, const QString& label)
{
    return listingWords(listing, QStringList{label});
}

QString listingWords(const QString& listing, const QStringList& labels)
{
    QStringList values;
    for (const QStringView line : QStringView(listing).split(QLatin1Char('\n'))) {
        for (const QString& label : labels) {
            const QStringView word = lineWord(line, label);
            // Labels are tried in the order given and the first that yields a word ends the
            // search, so a line adds at most one value even if it carries several labels.
            if (!word.isEmpty()) {
                values << word.toString();
                break;
            }
        }
    }
    return values.join(QLatin1Char(','));
}
