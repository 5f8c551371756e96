/*
 * Prints values that differ from tshark's as an aligned table, and judges a frame by tshark's own
 * error marks.
 */
#include "OracleMismatch.h"

#include <QStringList>
#include <QtGlobal>

void printMismatches(const QList<OracleMismatch>& rows, MismatchColumns widths)
{
    if (rows.isEmpty())
        return;
    qInfo("%-6s %-*s %-*s %-*s %s", "frame", widths.name, "name", widths.field, "field", widths.ours, "ours",
          "tshark");
    // Only the name is cut to its width; a longer field or value pushes the later columns right.
    for (const OracleMismatch& m : rows)
        qInfo("%-6d %-*s %-*s %-*s %s", m.frame, widths.name, qPrintable(m.name.left(widths.name)), widths.field,
              qPrintable(m.field), widths.ours, qPrintable(m.ours), qPrintable(m.theirs));
}

bool tsharkClean(const QString& malformed, const QString& severities)
{
    if (!malformed.isEmpty())
        return false;
    for (const QString& s : severities.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool isNumber = false;
        // Base 0 reads both 0x800000 and 8388608, the same severity; text that is no number is
        // skipped.
        const uint severity = s.toUInt(&isNumber, 0);
        if (isNumber && severity >= kTsharkExpertError)
            return false;
    }
    return true;
}
