#pragma once
// The list texts that pass between the filter setup and the widgets: names joined with
// "," (a name's own "\" and "," escaped with "\"), and codes as plain decimals.

#include <QList>
#include <QString>
#include <QStringList>

// Each "\" becomes "\\" and each "," becomes "\,"; the names are joined with ",".
inline QString joinNames(const QStringList& names)
{
    QString out;
    qsizetype size = names.isEmpty() ? 0 : names.size() - 1;
    for (const QString& name : names)
        size += name.size();
    out.reserve(size);
    bool first = true;
    for (const QString& name : names) {
        if (!first)
            out += QLatin1Char(',');
        first = false;
        if (!name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(','))) {
            out += name;
            continue;
        }
        for (const QChar c : name) {
            if (c == QLatin1Char('\\') || c == QLatin1Char(','))
                out += QLatin1Char('\\');
            out += c;
        }
    }
    return out;
}

// Every unescaped "," ends an element; empty elements are kept, so "" is one empty
// name. A "\" before any other character, or at the end, stays as it is.
inline QStringList splitNames(const QString& text)
{
    QStringList names;
    QString current;
    const qsizetype n = text.size();
    qsizetype start = 0;
    bool plain = true;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(',')) {
            names.append(plain ? text.mid(start, i - start) : current);
            current.clear();
            plain = true;
            start = i + 1;
        } else if (c == QLatin1Char('\\') && i + 1 < n
                   && (text.at(i + 1) == QLatin1Char('\\') || text.at(i + 1) == QLatin1Char(','))) {
            if (plain) {
                current = text.mid(start, i - start);
                plain = false;
            }
            current += text.at(++i);
        } else if (!plain) {
            current += c;
        }
    }
    names.append(plain ? text.mid(start) : current);
    return names;
}

// Decimals joined with "," and no blanks.
inline QString joinCodes(const QList<unsigned>& codes)
{
    QString out;
    out.reserve(codes.size() * 4);
    bool first = true;
    for (const unsigned code : codes) {
        if (!first)
            out += QLatin1Char(',');
        first = false;
        out += QString::number(code);
    }
    return out;
}

// The pieces between the commas, trimmed; empty pieces are dropped.
inline QStringList splitCodes(const QString& text)
{
    QStringList codes;
    for (const QStringView piece : QStringView(text).split(QLatin1Char(','))) {
        const QStringView trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            codes.append(trimmed.toString());
    }
    return codes;
}
