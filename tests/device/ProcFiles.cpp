/*
 * Turns a logical path into a file name by exact lookup in a fixed table, so the text of a request
 * does not become part of the name. Tables are checked row by row and yield their keys in order,
 * which lets a caller compare key sets. The info text is rewritten in memory; no file is opened
 * here.
 */
#include "ProcFiles.h"

#include <QDir>
#include <QRegularExpression>

namespace ProcFiles {

namespace {

struct Entry {
    const char* logical;
    const char* file;
    bool table;
};

constexpr Entry Files[] = {
    {"/proc/zr/pcm/config", "pcm/config", true},
    {"/proc/zr/pcm/txconfig", "pcm/txconfig", true},
    {"/proc/zr/pcm/liconfig", "pcm/liconfig", true},
    {"/proc/zr/hdlc/config", "hdlc/config", true},
    {"/proc/zr/info", "info", false},
};

const Entry* find(const QString& logicalPath)
{
    for (const Entry& e : Files) {
        if (logicalPath == QLatin1String(e.logical))
            return &e;
    }
    return nullptr;
}

} // namespace

// A path that differs in case or has a trailing slash misses the table and gives a null string.
QString fileFor(const QString& root, const QString& logicalPath)
{
    const Entry* e = find(logicalPath);
    return e ? QDir(root).filePath(QLatin1String(e->file)) : QString();
}

bool isTable(const QString& logicalPath)
{
    const Entry* e = find(logicalPath);
    return e && e->table;
}

// Empty input passes with no keys. On failure keys holds those of the rows before the bad one.
bool tableKeys(const QByteArray& bytes, QStringList* keys, QString* why)
{
    static const QRegularExpression row(
        QStringLiteral("\\A[ \\t]*([A-Z][A-Z0-9_]{0,31})((?:[ \\t]+-?[0-9]{1,10}){4})[ \\t]*\\z"));
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    keys->clear();
    // Blank lines count too, so the number in *why is the line's place in the input.
    int n = 0;
    for (QByteArray line : lines) {
        ++n;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() > 256) {
            *why = QStringLiteral("line %1: too long").arg(n);
            return false;
        }
        if (line.trimmed().isEmpty())
            continue;
        const QRegularExpressionMatch m = row.match(QString::fromLatin1(line));
        if (!m.hasMatch()) {
            *why = QStringLiteral("line %1: malformed").arg(n);
            return false;
        }
        for (const QString& v : m.captured(2).split(QRegularExpression(QStringLiteral("[ \\t]+")), Qt::SkipEmptyParts)) {
            // The pattern lets through ten digits, but 2147483648 does not fit an int and is
            // refused here.
            bool ok = false;
            v.toInt(&ok);
            if (!ok) {
                *why = QStringLiteral("line %1: value out of range").arg(n);
                return false;
            }
        }
        if (keys->contains(m.captured(1))) {
            *why = QStringLiteral("line %1: duplicate key").arg(n);
            return false;
        }
        // The duplicate check comes first, so this refuses the 65th distinct key.
        if (keys->size() == 64) {
            *why = QStringLiteral("line %1: too many keys").arg(n);
            return false;
        }
        keys->append(m.captured(1));
    }
    return true;
}

QByteArray withFpgaType(const QByteArray& info, const QByteArray& mode)
{
    QList<QByteArray> lines = info.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    bool replaced = false;
    for (QByteArray& line : lines) {
        // The name must end at a space, a tab or the line end, so FPGA_TYPE2 would be left alone.
        if (line == "FPGA_TYPE" || line.startsWith("FPGA_TYPE ") || line.startsWith("FPGA_TYPE\t")) {
            line = "FPGA_TYPE " + mode;
            replaced = true;
        }
    }
    if (!replaced)
        lines.append("FPGA_TYPE " + mode);
    return lines.join('\n') + '\n';
}

} // namespace ProcFiles
