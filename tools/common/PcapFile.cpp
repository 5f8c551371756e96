/*
 * Builds pcap files in memory, writes them to disk and reads them back. Both pcapFile overloads
 * end in one byte image, which writePcap stores. For reading, readPcap, parsePcap and pcapRecords
 * are layers over scanPcap, which walks the records and tells a cut-short end (a warning) from
 * damage. pcapRecords turns damage into an error and drops the warning. The spans it and scanPcap
 * return point into the caller's buffer, while parsePcap copies the bytes.
 */
#include "PcapFile.h"

#include <fstream>
#include <iterator>
#include <utility>

namespace zrtool {

void appendU16le(Bytes& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void appendU32le(Bytes& out, uint32_t v)
{
    // Low half first, so 0xa1b2c3d4 goes out as d4 c3 b2 a1.
    appendU16le(out, v & 0xffff);
    appendU16le(out, v >> 16);
}

Bytes pcapFile(const std::vector<Bytes>& frames, uint32_t linkType)
{
    Bytes out;
    appendU32le(out, 0xa1b2c3d4); // microsecond timestamps, written little-endian
    // Format version 2.4, as two 16-bit numbers.
    appendU16le(out, 2);
    appendU16le(out, 4);
    appendU32le(out, 0); // thiszone
    appendU32le(out, 0); // sigfigs
    // The snapshot length, which scanPcap() reads back to judge a record that runs past the end.
    appendU32le(out, 65535);
    appendU32le(out, linkType);
    uint32_t second = 0;
    for (const Bytes& frame : frames) {
        // Frames are stamped one second apart from 0 rather than by the clock, so the same frames
        // give the same file.
        appendU32le(out, second++);
        appendU32le(out, 0);
        // Captured and original length are equal because frames are stored whole.
        appendU32le(out, static_cast<uint32_t>(frame.size()));
        appendU32le(out, static_cast<uint32_t>(frame.size()));
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

Bytes pcapFile(const std::vector<NamedFrame>& frames, uint32_t linkType)
{
    std::vector<Bytes> raw;
    raw.reserve(frames.size());
    for (const NamedFrame& f : frames)
        raw.push_back(f.bytes);
    return pcapFile(raw, linkType);
}

bool writePcap(const std::string& path, const std::vector<NamedFrame>& frames,
               std::string* error, uint32_t linkType)
{
    const Bytes data = pcapFile(frames, linkType);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(reinterpret_cast<const char*>(data.data()),
                  static_cast<std::streamsize>(data.size()));
    // Closing flushes the buffer and a failure there sets the stream's fail state, so the test
    // below also catches a late write error.
    if (out)
        out.close();
    if (!out) {
        if (error)
            *error = "Cannot write \"" + path + "\"";
        return false;
    }
    return true;
}

std::optional<PcapScan> scanPcap(const uint8_t* data, std::size_t size, std::string* error)
{
    // Larger records are not frames of a signalling link.
    constexpr uint32_t kMaxRecord = 262144;
    constexpr std::size_t kFileHeader = 24;
    constexpr std::size_t kRecordHeader = 16;
    auto fail = [&](const char* why) -> std::optional<PcapScan> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (size < kFileHeader)
        return fail("not a pcap file: too short");
    // Reads four bytes as little-endian without a bounds check; callers make sure beforehand that
    // the header is there.
    auto u32 = [&](std::size_t at, bool swap) {
        uint32_t v = uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 |
                     uint32_t(data[at + 2]) << 16 | uint32_t(data[at + 3]) << 24;
        return swap ? __builtin_bswap32(v) : v;
    };
    // Read unswapped: a little-endian file gives 0xa1b2c3d4 (microseconds) or 0xa1b23c4d
    // (nanoseconds). The reversed values mean a big-endian file, whose header numbers are all
    // swapped from here on.
    const uint32_t magic = u32(0, false);
    bool swap = false;
    if (magic == 0xd4c3b2a1 || magic == 0x4d3cb2a1)
        swap = true;
    else if (magic != 0xa1b2c3d4 && magic != 0xa1b23c4d)
        return fail("not a pcap file: bad magic number");
    PcapScan scan;
    scan.linkType = u32(20, swap);
    const uint32_t snapLength = u32(16, swap);
    std::size_t at = kFileHeader;
    for (std::size_t record = 1; at < size; ++record) {
        const std::string where =
            "record " + std::to_string(record) + " at offset " + std::to_string(at);
        if (size - at < kRecordHeader) {
            scan.warning = where + " is cut short: the file ends inside its header";
            break;
        }
        const uint32_t captured = u32(at + 8, swap);
        const uint32_t original = u32(at + 12, swap);
        // Cannot wrap, since a full record header is known to fit. Comparing lengths with what is
        // left also avoids a sum that could overflow.
        const std::size_t left = size - at - kRecordHeader;
        // Tested before the bytes left, so that a huge length counts as damage and not as a file
        // cut short.
        if (captured > kMaxRecord) {
            scan.damage = where + ": length " + std::to_string(captured) + " is too large";
            break;
        }
        if (captured > left) {
            // A length consistent with its own header suggests a file that was cut off; an
            // inconsistent one suggests a corrupt header. With a snapshot length of 65535 and 40
            // bytes left, captured 100 of original 100 is a warning, but captured 100 of original
            // 60 is damage. A snapshot length of 0 sets no limit.
            const bool soundHeader = captured <= original && (snapLength == 0 || captured <= snapLength);
            if (soundHeader)
                scan.warning = where + " is cut short: length " + std::to_string(captured) + ", " +
                               std::to_string(left) + " bytes left; it is left out";
            else
                scan.damage = where + ": length " + std::to_string(captured) +
                              " runs past the end of the file";
            break;
        }
        at += kRecordHeader;
        // A zero-length record is kept as an empty span; the loop still advances by the 16 header
        // bytes.
        scan.records.emplace_back(data + at, captured);
        at += captured;
    }
    return scan;
}

std::optional<std::vector<std::span<const uint8_t>>> pcapRecords(const uint8_t* data, std::size_t size,
                                                                 std::string* error, uint32_t* linkType)
{
    std::optional<PcapScan> scan = scanPcap(data, size, error);
    if (!scan)
        return std::nullopt;
    if (!scan->damage.empty()) {
        if (error)
            *error = scan->damage;
        return std::nullopt;
    }
    if (linkType)
        *linkType = scan->linkType;
    // The explicit move is needed because a member of a local object is not moved on return by
    // itself, and the list would be copied.
    return std::move(scan->records);
}

std::optional<std::vector<Bytes>> parsePcap(const uint8_t* data, std::size_t size,
                                            std::string* error, uint32_t* linkType)
{
    const auto records = pcapRecords(data, size, error, linkType);
    if (!records)
        return std::nullopt;
    // Copies the bytes, because readPcap()'s buffer is gone once it returns.
    std::vector<Bytes> frames;
    frames.reserve(records->size());
    for (const std::span<const uint8_t> r : *records)
        frames.emplace_back(r.begin(), r.end());
    return frames;
}

std::optional<std::vector<Bytes>> readPcap(const std::string& path, std::string* error,
                                           uint32_t* linkType)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = "Cannot read pcap \"" + path + "\": cannot open";
        return std::nullopt;
    }
    // The extra parentheses keep this from being parsed as a function declaration.
    const Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto frames = parsePcap(data.data(), data.size(), error, linkType);
    if (!frames && error)
        *error = "Cannot read pcap \"" + path + "\": " + *error;
    return frames;
}

} // namespace zrtool
