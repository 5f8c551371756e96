#pragma once
// One captured packet record in place: a 12-byte little-endian header, then the body.
//   u32 seconds, u32 microseconds, u8 link, u8 reserved (0), u16 body size
// The body is the captured frame with its 2-octet FCS at the end.

#include <cstddef>
#include <cstdint>
#include <sys/time.h>

struct zrtrace_packet {
    static constexpr std::size_t HeaderSize = 12;

    std::uint8_t header[HeaderSize];

    std::uint32_t seconds() const { return readU32le(0); }
    std::uint32_t microseconds() const { return readU32le(4); }

    timeval timestamp() const
    {
        timeval tv{};
        tv.tv_sec = static_cast<time_t>(seconds());
        tv.tv_usec = static_cast<suseconds_t>(microseconds());
        return tv;
    }

    std::uint8_t hdlc() const { return header[8]; }
    std::uint16_t body_size() const
    {
        return static_cast<std::uint16_t>(header[10] | (header[11] << 8));
    }
    unsigned data_length() const { return body_size(); }
    const std::uint8_t* data() const { return header + HeaderSize; }
    std::uint8_t* data() { return header + HeaderSize; }

    // Bytes the record takes in a trace buffer.
    std::size_t record_size() const { return HeaderSize + body_size(); }

    // Fills a header in place (used by writers and tests).
    static void writeHeader(std::uint8_t* out, std::uint32_t sec, std::uint32_t usec,
                            std::uint8_t link, std::uint16_t bodySize)
    {
        writeU32le(out, sec);
        writeU32le(out + 4, usec);
        out[8] = link;
        out[9] = 0;
        out[10] = static_cast<std::uint8_t>(bodySize & 0xff);
        out[11] = static_cast<std::uint8_t>(bodySize >> 8);
    }

private:
    std::uint32_t readU32le(std::size_t at) const
    {
        return static_cast<std::uint32_t>(header[at]) | (static_cast<std::uint32_t>(header[at + 1]) << 8)
            | (static_cast<std::uint32_t>(header[at + 2]) << 16)
            | (static_cast<std::uint32_t>(header[at + 3]) << 24);
    }
    static void writeU32le(std::uint8_t* out, std::uint32_t v)
    {
        out[0] = static_cast<std::uint8_t>(v);
        out[1] = static_cast<std::uint8_t>(v >> 8);
        out[2] = static_cast<std::uint8_t>(v >> 16);
        out[3] = static_cast<std::uint8_t>(v >> 24);
    }
};

static_assert(alignof(zrtrace_packet) == 1, "the overlay must sit at any address");
static_assert(sizeof(zrtrace_packet) == zrtrace_packet::HeaderSize);
