#pragma once

// Runs the description lexer over a file and renders what it gives as one line:
// keywords as k:NAME, numbers as n:31, strings as s:"text", identifiers as i:name,
// other tokens as their characters.

#include "db/lexer.h"
#include "error.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>

namespace lextest {

struct LexResult {
    QString tokens;
    int code = 0;
    QString text;
    QString extra;
};

inline QString render(int token, const engine::TokenValue& v)
{
    if (const std::string_view kw = engine::tok::keywordText(token); !kw.empty())
        return QStringLiteral("k:") + QString::fromLatin1(kw.data(), qsizetype(kw.size()));
    switch (token) {
    case engine::tok::NUMBER:
        return QStringLiteral("n:%1").arg(v.number);
    case engine::tok::STRING:
        return QStringLiteral("s:\"%1\"").arg(QString::fromLatin1(v.text.data(), qsizetype(v.text.size())));
    case engine::tok::IDENT:
        return QStringLiteral("i:") + QString::fromLatin1(v.text.data(), qsizetype(v.text.size()));
    case engine::tok::EQ:
        return QStringLiteral("==");
    case engine::tok::NE:
        return QStringLiteral("!=");
    default:
        return QString(QChar(token));
    }
}

// Lexes path to its end or first error. onToken may act between tokens (as the parser does).
inline LexResult lexFile(const QString& path, const char* includePath = nullptr,
                         const std::function<void(int)>& onToken = {})
{
    engine::reporter().take();
    engine::Lexer& lx = engine::lexer();
    const QByteArray p = path.toLocal8Bit();
    lx.startLoad(engine::Lexer::splitLoadPath(p.toStdString()), includePath);
    QStringList out;
    int token = engine::tok::Error;
    for (int guard = 0; guard < 200000 && engine::reporter().pending() == 0; ++guard) {
        engine::TokenValue v;
        token = lx.next(v);
        if (token <= 0)
            break;
        out << render(token, v);
        if (onToken)
            onToken(token);
    }
    LexResult r;
    r.extra = QString::fromStdString(engine::reporter().macroName());
    lx.finishLoad();
    const engine::ReportedError e = engine::reporter().take();
    r.tokens = out.join(QLatin1Char(' '));
    r.code = e.code;
    r.text = QString::fromStdString(e.text);
    return r;
}

inline void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(content);
}

inline int openFdCount() { return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files | QDir::Dirs).size()); }

} // namespace lextest
