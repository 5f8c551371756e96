#pragma once
// Helpers for the tracebuffer tests: running tracegen, reading its dump, and
// describing a library walk in the same line format.

#include "CBData.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace tracetest {

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline Run tracegen(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(ZR_TRACEGEN), args);
    Run r;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Writes tracegen's state NAME to file; true on success.
inline bool makeState(const QString& name, const QString& file)
{
    return tracegen({QStringLiteral("state"), name, file}).exitCode == 0;
}

inline QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A file's bytes in memory of exactly their length (so ASan sees any read beyond),
// with the header's alignment, as a mapping would hold them.
struct Image {
    explicit Image(const QByteArray& bytes = QByteArray())
        : buffer(new unsigned char[std::max<std::size_t>(1, static_cast<std::size_t>(bytes.size()))])
        , length(static_cast<std::size_t>(bytes.size()))
    {
        std::memcpy(buffer.get(), bytes.constData(), length);
    }
    void* memory() { return buffer.get(); }
    unsigned char* bytes() { return buffer.get(); }
    std::unique_ptr<unsigned char[]> buffer;
    std::size_t length;
};

inline QByteArray dumpLine(unsigned number, const CBData& data, const BinPacket* p)
{
    const auto offset = static_cast<unsigned>(reinterpret_cast<const unsigned char*>(p) - data.buffer().data());
    return QByteArray::number(number) + ' ' + QByteArray::number(offset) + ' ' + QByteArray::number(p->seconds())
        + ' ' + QByteArray::number(p->microseconds()) + ' ' + QByteArray::number(p->hdlc()) + ' '
        + QByteArray::number(p->body_size()) + ' '
        + QByteArray(reinterpret_cast<const char*>(p->data()), p->data_length()).toHex() + '\n';
}

// The shared cursor's walk in tracegen's dump format.
inline QByteArray walkDump(CBData& data)
{
    QByteArray out;
    unsigned n = 0;
    data.first();
    for (const BinPacket* p = data.current(); p; p = data.next() ? data.current() : nullptr)
        out += dumpLine(n++, data, p);
    return out;
}

} // namespace tracetest
