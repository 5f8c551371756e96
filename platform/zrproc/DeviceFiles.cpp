#include "DeviceFiles.h"

#include <QSet>

namespace ZrProc {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isKey(const QByteArray& k)
{
    if (k.isEmpty() || k.size() > MaxKeyChars || k[0] < 'A' || k[0] > 'Z')
        return false;
    for (char c : k) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

std::optional<qint32> toInt32(const QByteArray& t)
{
    qsizetype i = t.startsWith('-') ? 1 : 0;
    if (i == t.size() || t.size() > 12)
        return std::nullopt;
    for (qsizetype j = i; j < t.size(); ++j) {
        if (t[j] < '0' || t[j] > '9')
            return std::nullopt;
    }
    bool ok = false;
    const qint32 v = t.toInt(&ok, 10);
    return ok ? std::optional<qint32>(v) : std::nullopt;
}

QList<QByteArray> fields(const QByteArray& line)
{
    QList<QByteArray> out;
    qsizetype i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        qsizetype j = i;
        while (j < line.size() && !isBlank(line[j]))
            ++j;
        if (j > i)
            out.append(line.mid(i, j - i));
        i = j;
    }
    return out;
}

// The lines of a file without their LF and a CR before it; the last line may lack the LF.
QList<QByteArray> lines(const QByteArray& bytes)
{
    QList<QByteArray> out = bytes.split('\n');
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    for (QByteArray& l : out) {
        if (l.endsWith('\r'))
            l.chop(1);
    }
    return out;
}

} // namespace

QString infoPath()
{
    return QStringLiteral("/proc/zr/info");
}

const QStringList& tablePaths()
{
    static const QStringList paths = {
        QStringLiteral("/proc/zr/pcm/config"), QStringLiteral("/proc/zr/pcm/txconfig"),
        QStringLiteral("/proc/zr/pcm/liconfig"), QStringLiteral("/proc/zr/hdlc/config")};
    return paths;
}

bool isTablePath(const QString& path)
{
    return tablePaths().contains(path);
}

bool isDevicePath(const QString& path)
{
    return isTablePath(path) || path == infoPath();
}

const QStringList& fpgaModes()
{
    static const QStringList modes = {QStringLiteral("hdlc"), QStringLiteral("bert"), QStringLiteral("jitt")};
    return modes;
}

bool isFpgaMode(const QString& key)
{
    return fpgaModes().contains(key);
}

const QStringList& infoKeys()
{
    static const QStringList keys = {QStringLiteral("SLEEVE_VER"), QStringLiteral("FPGA_VER"),
                                     QStringLiteral("FPGA_TYPE"), QStringLiteral("DRV_VER"),
                                     QStringLiteral("LIU_VER")};
    return keys;
}

std::optional<Table> parseTable(const QByteArray& bytes, const QString& path, QString* error)
{
    Table table;
    QSet<QString> seen;
    int n = 0;
    auto fail = [&](const QString& what) {
        *error = QStringLiteral("%1 line %2: %3").arg(path).arg(n).arg(what);
        return std::nullopt;
    };
    for (const QByteArray& line : lines(bytes)) {
        ++n;
        if (line.size() > MaxLineBytes)
            return fail(QStringLiteral("line longer than %1 bytes").arg(MaxLineBytes));
        const QList<QByteArray> f = fields(line);
        if (f.isEmpty())
            continue;
        if (!isKey(f[0]))
            return fail(QStringLiteral("bad key \"%1\"").arg(QString::fromLatin1(f[0].left(MaxKeyChars + 1))));
        if (f.size() != Ports + 1)
            return fail(QStringLiteral("%1 values, expected %2").arg(f.size() - 1).arg(Ports));
        TableRow row;
        row.key = QString::fromLatin1(f[0]);
        for (int i = 0; i < Ports; ++i) {
            const std::optional<qint32> v = toInt32(f[i + 1]);
            if (!v)
                return fail(QStringLiteral("bad value \"%1\"").arg(QString::fromLatin1(f[i + 1].left(16))));
            row.values[static_cast<size_t>(i)] = *v;
        }
        if (seen.contains(row.key))
            return fail(QStringLiteral("duplicate key %1").arg(row.key));
        if (table.size() == MaxTableKeys)
            return fail(QStringLiteral("more than %1 keys").arg(MaxTableKeys));
        seen.insert(row.key);
        table.append(row);
    }
    return table;
}

QByteArray formatTable(const Table& table)
{
    QByteArray out;
    for (const TableRow& row : table) {
        out += row.key.toLatin1();
        for (qint32 v : row.values)
            out += ' ' + QByteArray::number(v);
        out += '\n';
    }
    return out;
}

QMap<QString, QString> parseInfo(const QByteArray& bytes)
{
    QMap<QString, QString> info;
    for (const QByteArray& line : lines(bytes)) {
        qsizetype k = 0;
        while (k < line.size() && !isBlank(line[k]))
            ++k;
        const QString key = QString::fromLatin1(line.left(k));
        if (!infoKeys().contains(key) || info.contains(key))
            continue;
        while (k < line.size() && isBlank(line[k]))
            ++k;
        QString value;
        for (QChar c : QString::fromUtf8(line.mid(k))) {
            if (c.unicode() >= 0x20 && c.unicode() != 0x7f && !(c.unicode() >= 0x80 && c.unicode() < 0xa0))
                value += c;
        }
        while (value.endsWith(QLatin1Char(' ')))
            value.chop(1);
        info.insert(key, value.left(MaxInfoValueChars));
    }
    return info;
}

} // namespace ZrProc
