#pragma once

// Loads description texts through LoadDB in a temporary directory and reports the
// outcome: accepted, or the thrown TError's fields.

#include "db/loaddb.h"
#include "error.h"
#include "recstack.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace dbtest {

struct Outcome {
    bool thrown = false;
    int code = 0;
    QString where;
    QString text;
    qintptr data = 0;
    QString extra;
    engine::TDBInfo info;
};

inline Outcome loadPath(const QString& path, engine::TProtocolStack* stack, int skip = 0,
                        const char* includePath = nullptr)
{
    Outcome o;
    try {
        o.info = engine::LoadDB(path.toLocal8Bit().constData(), stack, skip, includePath);
    } catch (const engine::TError& e) {
        o.thrown = true;
        o.code = e.code();
        o.where = QString::fromUtf8(e.where());
        o.text = QString::fromUtf8(e.what());
        o.data = e.data();
        o.extra = QString::fromUtf8(e.extra());
    }
    return o;
}

inline void writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(text);
}

// The description error code of an outcome: 0 when accepted, data for a description error,
// -1 for any other TError.
inline int errorNumber(const Outcome& o)
{
    if (!o.thrown)
        return 0;
    return o.code == 1 ? int(o.data) : -1;
}

// " in file "t.db" at line L column C", C being where word starts in that line (1-based);
// last picks the last occurrence.
inline QString at(const QByteArray& text, int line, const char* word, bool last = false)
{
    const QList<QByteArray> lines = text.split('\n');
    const QByteArray l = lines.value(line - 1);
    const int column = int(last ? l.lastIndexOf(word) : l.indexOf(word)) + 1;
    return QStringLiteral(" in file \"t.db\" at line %1 column %2").arg(line).arg(column);
}

} // namespace dbtest
