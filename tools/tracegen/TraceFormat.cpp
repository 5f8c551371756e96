#include "TraceFormat.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace tg {

namespace {

std::array<std::uint16_t, 256> makeCrcTable()
{
    std::array<std::uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t c = std::uint16_t(i);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? std::uint16_t((c >> 1) ^ 0x8408) : std::uint16_t(c >> 1);
        t[i] = c;
    }
    return t;
}

} // namespace

std::uint16_t crc16x25(const std::uint8_t* p, std::size_t n)
{
    static const auto table = makeCrcTable();
    std::uint16_t crc = 0xffff;
    for (std::size_t i = 0; i < n; ++i)
        crc = std::uint16_t((crc >> 8) ^ table[(crc ^ p[i]) & 0xff]);
    return std::uint16_t(~crc);
}

void appendFcs(Bytes& frame)
{
    const std::uint16_t fcs = crc16x25(frame.data(), frame.size());
    frame.push_back(std::uint8_t(fcs));
    frame.push_back(std::uint8_t(fcs >> 8));
}

void writeRecordHeader(std::uint8_t* p, std::uint32_t seconds, std::uint32_t micros,
                       std::uint8_t link, std::uint16_t bodySize)
{
    writeU32le(p + kRecSeconds, seconds);
    writeU32le(p + kRecMicros, micros);
    p[kRecLink] = link;
    p[kRecLink + 1] = 0;
    writeU16le(p + kRecBodySize, bodySize);
}

Bytes linearHeader(std::uint32_t size, bool full)
{
    Bytes h(kHeaderSize, 0);
    std::memcpy(&h[kOffSignature], "wz4k", 4);
    writeU32le(&h[kOffSize], size);
    writeU32le(&h[kOffMaxPacket], kMaxPacketSize);
    h[kOffFull] = full ? 1 : 0;
    return h;
}

Ring::Ring(std::uint32_t totalSize)
    : m_bytes(linearHeader(totalSize - kHeaderSize, false))
{
    if (totalSize < kMinRingTotal)
        throw std::invalid_argument("ring smaller than 560 bytes");
    m_bytes.resize(totalSize, 0);
}

std::uint32_t Ring::freeSpace() const
{
    if (full())
        return 0;
    if (head() < tail())
        return tail() - head();
    return size() - head() + tail();
}

bool Ring::push(const Record& r)
{
    const std::uint32_t len = kRecordHeaderSize + std::uint32_t(r.body.size());
    if (len > kMaxPacketSize)
        throw std::invalid_argument("record longer than 300 bytes");
    if (freeSpace() < len) {
        if (m_bytes[kOffOverwrite] != 1)
            return false;
        while (freeSpace() < len)
            drop();
    }
    std::uint8_t* p = data() + head();
    writeRecordHeader(p, r.seconds, r.micros, r.link, std::uint16_t(r.body.size()));
    if (!r.body.empty())
        std::memcpy(p + kRecordHeaderSize, r.body.data(), r.body.size());
    setHead(wrapStep(head(), len, size()));
    if (head() == tail())
        setFull(true);
    ++m_count;
    return true;
}

void Ring::drop()
{
    const std::uint8_t* p = data() + tail();
    const std::uint32_t len = kRecordHeaderSize + readU16le(p + kRecBodySize);
    setTail(wrapStep(tail(), len, size()));
    setFull(false);
    --m_count;
}

void Ring::truncate()
{
    if (empty()) {
        setHead(0);
        setTail(0);
        writeU32le(&m_bytes[kOffSize], kLinearSlack);
    } else if (tail() < head()) {
        writeU32le(&m_bytes[kOffSize], head() + kLinearSlack);
        setHead(0);
        setTail(0);
        setFull(true);
    }
}

bool writeFile(const std::string& path, const Bytes& bytes, std::string* error)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *error = "cannot write " + path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        done += std::size_t(n);
    }
    if (::close(fd) != 0) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace tg
