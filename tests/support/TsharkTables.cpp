/*
 * Turns tshark's text output into maps from code to name. valueTable reads the tab-separated
 * glossary report, while namedCodes picks its matches out of the packet details. verboseNamedCodes
 * runs tshark first and hands the text to namedCodes, so a failed run gives nullopt and a run
 * without a match gives an empty map.
 */
#include "TsharkTables.h"

#include "TsharkRunner.h"

std::map<int, QString> valueTable(const QString& report, const QString& field)
{
    std::map<int, QString> rows;
    int last = -1;
    for (const QString& line : report.split(QLatin1Char('\n'))) {
        const QStringList cols = line.split(QLatin1Char('\t'));
        if (cols.size() < 4 || cols[0] != QLatin1String("V") || cols[1] != field)
            continue;
        bool ok = false;
        const int value = cols[2].toInt(&ok);
        if (!ok)
            continue;
        // Values that stop rising mark the field's next table: with 1, 2, 5, 1 the scan ends at
        // the second 1 and keeps three rows. Starting last at -1 lets a table begin at 0.
        if (value <= last)
            break;
        last = value;
        rows[value] = cols[3];
    }
    return rows;
}

std::map<int, QString> namedCodes(const QString& verboseText, const QRegularExpression& line,
                                  const QStringList& skipWords)
{
    std::map<int, QString> named;
    for (auto it = line.globalMatch(verboseText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1);
        bool skipped = false;
        for (const QString& word : skipWords)
            skipped = skipped || name.contains(word, Qt::CaseInsensitive);
        // A code that matches more than once keeps the name of its last match.
        if (!skipped)
            named[m.captured(2).toInt()] = name;
    }
    return named;
}

std::optional<std::map<int, QString>> verboseNamedCodes(TsharkRunner& tshark, const QByteArray& pcap,
                                                        const QRegularExpression& line,
                                                        const QStringList& skipWords,
                                                        const QStringList& extraArgs)
{
    const std::optional<QString> text = tshark.verbose(pcap, extraArgs);
    if (!text)
        return std::nullopt;
    return namedCodes(*text, line, skipWords);
}
