#pragma once
// Packet records for the writer tests, and readers that turn a trace into a list
// of records: through CBData, and through `tracegen dump`, which shares no code
// with the library.

#include <CBData.h>
#include <MMFile.h>
#include <velmo.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>

namespace testrec {

// CRC-16/X.25 of the frame, appended low octet first.
inline quint16 fcs16(const QByteArray& frame)
{
    quint16 crc = 0xffff;
    for (char c : frame) {
        crc ^= static_cast<quint8>(c);
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? static_cast<quint16>((crc >> 1) ^ 0x8408) : static_cast<quint16>(crc >> 1);
    }
    return static_cast<quint16>(~crc);
}

// A record of body size `body` (frame plus FCS), numbered n.
inline QByteArray record(quint32 n, int body, quint8 link = 0)
{
    QByteArray frame;
    for (int i = 0; i < body - 2; ++i)
        frame.append(static_cast<char>((n * 7 + static_cast<quint32>(i)) & 0xff));
    const quint16 fcs = fcs16(frame);
    QByteArray r(12, '\0');
    zrtrace_packet::writeHeader(reinterpret_cast<std::uint8_t*>(r.data()), 1700000000 + n, n % 1000000, link,
                                static_cast<std::uint16_t>(body));
    r += frame;
    r.append(static_cast<char>(fcs & 0xff));
    r.append(static_cast<char>(fcs >> 8));
    return r;
}

inline bool fcsGood(const char* rec, int len)
{
    if (len < 14)
        return false;
    const QByteArray frame(rec + 12, len - 14);
    const quint16 fcs = fcs16(frame);
    return static_cast<quint8>(rec[len - 2]) == (fcs & 0xff) && static_cast<quint8>(rec[len - 1]) == (fcs >> 8);
}

// Splits a byte run of whole records.
inline QList<QByteArray> split(const QByteArray& bytes)
{
    QList<QByteArray> out;
    qsizetype at = 0;
    while (bytes.size() - at >= 12) {
        const int body = static_cast<quint8>(bytes[at + 10]) | (static_cast<quint8>(bytes[at + 11]) << 8);
        if (bytes.size() - at < 12 + body)
            break;
        out.append(bytes.mid(at, 12 + body));
        at += 12 + body;
    }
    return out;
}

// The records of a trace file, oldest first, through CBData.
inline QList<QByteArray> walk(const QString& path)
{
    QList<QByteArray> out;
    MMFile file(QFile::encodeName(path).constData(), MMFile::ReadOnly, MMFile::Shared);
    CBData data(file.address(), file.length());
    data.first();
    for (const BinPacket* p = data.current(); p; p = data.next() ? data.current() : nullptr)
        out.append(QByteArray(reinterpret_cast<const char*>(p), static_cast<qsizetype>(p->record_size())));
    return out;
}

// The records as `tracegen dump` prints them; false when tracegen fails.
inline bool dump(const QString& path, QList<QByteArray>* out)
{
    QProcess p;
    p.start(QStringLiteral(ZR_TRACEGEN_PATH), {QStringLiteral("dump"), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return false;
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() != 7)
            continue;
        const QByteArray body = QByteArray::fromHex(f[6]);
        QByteArray r(12, '\0');
        zrtrace_packet::writeHeader(reinterpret_cast<std::uint8_t*>(r.data()), f[2].toUInt(), f[3].toUInt(),
                                    static_cast<std::uint8_t>(f[4].toUInt()), static_cast<std::uint16_t>(f[5].toUInt()));
        out->append(r + body);
    }
    return true;
}

} // namespace testrec
