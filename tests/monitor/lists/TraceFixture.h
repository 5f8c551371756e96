#pragma once
// Test traces written through CyclicBuffer, with frame bytes chosen per packet, and
// the codec store that puts the test codec on links 0 to 2.

#include "CBData.h"
#include "Config.h"
#include "MDecoder.h"
#include "MMFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace fixture {

// 2023-11-14 22:13:20 UTC; packet k is captured k seconds later.
constexpr std::uint32_t Seconds = 1700000000;
const QByteArray Fcs("\xaa\xbb", 2);

// Test-codec frame of packet k: type 1..3 (ALPHA, BETA, GAMMA), flag bit 0 set for
// k % 7 == 3 (a failed decode, a red row), OPC k % 256, CIC k % 65536, CdPN "N<k>".
inline QByteArray frame(unsigned k)
{
    QByteArray f;
    f.append(char(1 + k % 3));
    f.append(char(k % 7 == 3 ? 1 : 0));
    f.append(char(k % 256));
    f.append(char(k & 0xff));
    f.append(char((k >> 8) & 0xff));
    f.append("N" + QByteArray::number(k));
    return f;
}

struct Record {
    unsigned link = 0;
    QByteArray body; // frame and FCS
};

using Content = std::function<Record(unsigned)>;

inline Record standard(unsigned k)
{
    return {0, frame(k) + Fcs};
}

// Records 1-3 are the ones a packet list marks: on link 4, with a 1-byte body, with an
// empty body (on emptyLink); the others are standard.
inline Record odd(unsigned k, unsigned emptyLink = 0)
{
    if (k == 1)
        return {4, frame(k) + Fcs};
    if (k == 2)
        return {0, QByteArray("\x01", 1)};
    if (k == 3)
        return {emptyLink, QByteArray()};
    return standard(k);
}

// Builds a record's bytes.
inline std::vector<std::uint8_t> recordBytes(unsigned k, const Record& r)
{
    std::vector<std::uint8_t> bytes(zrtrace_packet::HeaderSize + static_cast<std::size_t>(r.body.size()));
    zrtrace_packet::writeHeader(bytes.data(), Seconds + k, k % 1000000, static_cast<std::uint8_t>(r.link),
                                static_cast<std::uint16_t>(r.body.size()));
    std::copy(r.body.begin(), r.body.end(), bytes.begin() + zrtrace_packet::HeaderSize);
    return bytes;
}

// Pushes packets 0..count-1 into a ring of totalSize bytes (with overwrite, older
// packets are dropped) and writes the image to path.
inline void writeRing(const QString& path, unsigned count, std::size_t totalSize, bool overwrite = false,
                      const Content& content = standard)
{
    std::vector<std::uint32_t> memory((totalSize + 3) / 4);
    auto* info = reinterpret_cast<CBInfo*>(memory.data());
    CyclicBuffer<BinPacket> ring(info, totalSize);
    info->setOverwrite(overwrite ? 1 : 0);
    for (unsigned k = 0; k < count; ++k) {
        const auto bytes = recordBytes(k, content(k));
        ring.push(reinterpret_cast<const BinPacket*>(bytes.data()));
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(reinterpret_cast<const char*>(memory.data()), static_cast<qint64>(totalSize));
}

// A ring just large enough for count standard packets.
inline void writeTrace(const QString& path, unsigned count, const Content& content = standard)
{
    std::size_t bytes = CBInfo::Size + 2 * CBInfo::MaxPacketSize;
    for (unsigned k = 0; k < count; ++k)
        bytes += zrtrace_packet::HeaderSize + static_cast<std::size_t>(content(k).body.size());
    writeRing(path, count, bytes, false, content);
}

// Writes bytes into the file under a shared mapping, as another process would.
inline void patchBytes(const QString& path, qint64 at, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(at) || file.write(bytes) != bytes.size())
        qFatal("cannot patch %s", qPrintable(path));
}

inline void patchWord(const QString& path, qint64 at, std::uint32_t value)
{
    QByteArray bytes(4, 0);
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xff);
    patchBytes(path, at, bytes);
}

// The data-area offset of packet k in a trace written by writeTrace from offset 0.
inline std::uint32_t offsetOf(unsigned k, const std::function<Record(unsigned)>& content)
{
    std::uint32_t offset = 0;
    for (unsigned i = 0; i < k; ++i)
        offset += static_cast<std::uint32_t>(zrtrace_packet::HeaderSize + content(i).body.size());
    return offset;
}

// An opened trace as the monitor maps it.
struct OpenTrace {
    explicit OpenTrace(const QString& path)
        : file(QFile::encodeName(path).constData(), MMFile::ReadOnly, MMFile::Private)
        , data(file.address(), file.length())
    {
    }
    MMFile file;
    CBData data;
};

// TEST/A on links 0 and 1, TEST/B on link 2, link 3 free.
inline void writeCodecStore(const QString& store)
{
    Config zr(store, Config::User);
    zr.setGroup("group0");
    zr.writeEntry("name", "A links");
    zr.writeEntry("codec", "TEST/A");
    zr.writeEntry("links", QStringList{"0", "1"}, ',');
    zr.writeEntry("specs", "");
    zr.writeEntry("use_filter", "0");
    zr.setGroup("group1");
    zr.writeEntry("name", "B link");
    zr.writeEntry("codec", "TEST/B");
    zr.writeEntry("links", "2");
    zr.writeEntry("use_filter", "0");
    zr.sync();
}

inline std::unique_ptr<MDecoder> makeDecoder(const QString& store, const QString& codecDir)
{
    writeCodecStore(store);
    auto decoder = std::make_unique<MDecoder>(store, codecDir + "/codecs.conf", codecDir);
    decoder->buildColumns();
    return decoder;
}

} // namespace fixture
