#pragma once
// The generated traces that the packet-list and monitor benchmarks share: packets
// 0..count-1 of the test fixture's standard content, written once into
// $TMPDIR/zr-bench and reused while the file has the expected size.

#include "CyclicBuffer.h"
#include "MMFile.h"
#include "TraceFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdint>

namespace benchtraces {

inline QString traceDir()
{
    const QString dir = QDir::tempPath() + "/zr-bench";
    QDir().mkpath(dir);
    return dir;
}

inline QString traceOf(unsigned count)
{
    const QString path = traceDir() + QString("/packetlist-%1.dat").arg(count);
    std::uint64_t bytes = CBInfo::Size + 2 * CBInfo::MaxPacketSize;
    for (unsigned k = 0; k < count; ++k)
        bytes += zrtrace_packet::HeaderSize + static_cast<std::uint64_t>(fixture::standard(k).body.size());
    if (QFileInfo(path).size() == static_cast<qint64>(bytes))
        return path;
    QFile::remove(path);
    MMFile file(QFile::encodeName(path).constData(), MMFile::ReadWrite, MMFile::Shared, static_cast<unsigned>(bytes));
    CyclicBuffer<BinPacket> ring(static_cast<CBInfo*>(file.address()), static_cast<unsigned>(bytes));
    for (unsigned k = 0; k < count; ++k) {
        const auto record = fixture::recordBytes(k, fixture::standard(k));
        ring.push(reinterpret_cast<const BinPacket*>(record.data()));
    }
    return path;
}

} // namespace benchtraces
