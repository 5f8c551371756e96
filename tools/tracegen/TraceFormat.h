// Trace file layout and an in-memory ring writer, written from docs/trace-format.md
// alone so that tracegen can check the tracebuffer library independently.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tg {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kHeaderSize = 260;
constexpr std::uint32_t kMaxPacketSize = 300;
constexpr std::uint32_t kRecordHeaderSize = 12;
constexpr std::uint32_t kMaxBody = kMaxPacketSize - kRecordHeaderSize;
constexpr std::uint32_t kLinearSlack = kMaxPacketSize - 1;
constexpr std::uint32_t kMinRingTotal = kHeaderSize + kMaxPacketSize;

// Header field offsets.
constexpr std::size_t kOffSignature = 0;
constexpr std::size_t kOffHead = 4;
constexpr std::size_t kOffTail = 8;
constexpr std::size_t kOffSize = 12;
constexpr std::size_t kOffMaxPacket = 16;
constexpr std::size_t kOffOverwrite = 20;
constexpr std::size_t kOffFull = 21;
constexpr std::size_t kOffLocked = 28;

// Record header offsets.
constexpr std::size_t kRecSeconds = 0;
constexpr std::size_t kRecMicros = 4;
constexpr std::size_t kRecLink = 8;
constexpr std::size_t kRecBodySize = 10;

inline std::uint32_t readU32le(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
        | std::uint32_t(p[3]) << 24;
}
inline std::uint16_t readU16le(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}
inline void writeU32le(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}
inline void writeU16le(std::uint8_t* p, std::uint16_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

// The step from a record at pos of length len to the next one.
inline std::uint32_t wrapStep(std::uint32_t pos, std::uint32_t len, std::uint32_t size)
{
    const std::uint32_t end = pos + len;
    return size - end < kMaxPacketSize ? 0 : end;
}

// CRC-16/X.25 over a frame; the FCS is sent low octet first.
std::uint16_t crc16x25(const std::uint8_t* p, std::size_t n);
void appendFcs(Bytes& frame);

struct Record {
    std::uint32_t seconds = 0;
    std::uint32_t micros = 0;
    std::uint8_t link = 0;
    Bytes body; // frame plus FCS
};

// Writes the 12-byte record header for a body of bodySize bytes.
void writeRecordHeader(std::uint8_t* p, std::uint32_t seconds, std::uint32_t micros,
                       std::uint8_t link, std::uint16_t bodySize);

// The 260-byte header image of a linear (saved) trace with a data area of size bytes.
Bytes linearHeader(std::uint32_t size, bool full);

// A ring kept in memory, pushed to as a capturing writer does.
class Ring {
public:
    explicit Ring(std::uint32_t totalSize); // an empty ring, header included
    std::uint32_t head() const { return readU32le(&m_bytes[kOffHead]); }
    std::uint32_t tail() const { return readU32le(&m_bytes[kOffTail]); }
    std::uint32_t size() const { return readU32le(&m_bytes[kOffSize]); }
    bool full() const { return m_bytes[kOffFull] == 1; }
    bool empty() const { return !full() && head() == tail(); }
    std::uint32_t freeSpace() const;
    void setOverwrite(bool on) { m_bytes[kOffOverwrite] = on ? 1 : 0; }
    // Pushes one record; with overwrite the oldest are dropped. False when it does not fit.
    bool push(const Record& r);
    void drop();
    // Turns a ring that was only pushed to into a linear image.
    void truncate();
    std::uint32_t recordCount() const { return m_count; }
    Bytes& bytes() { return m_bytes; }
    const Bytes& bytes() const { return m_bytes; }
    std::uint8_t* data() { return m_bytes.data() + kHeaderSize; }

private:
    void setHead(std::uint32_t v) { writeU32le(&m_bytes[kOffHead], v); }
    void setTail(std::uint32_t v) { writeU32le(&m_bytes[kOffTail], v); }
    void setFull(bool v) { m_bytes[kOffFull] = v ? 1 : 0; }
    Bytes m_bytes;
    std::uint32_t m_count = 0;
};

// Writes bytes to path (mode 0600); false with a message in *error on failure.
bool writeFile(const std::string& path, const Bytes& bytes, std::string* error);

} // namespace tg
