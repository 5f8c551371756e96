#pragma once
// Classic pcap files of captured frames, for the frame builders and their corpus tools:
// written with microsecond timestamps one second apart, read in either byte order with
// micro- or nanosecond timestamps, every length checked against what the file holds.
// Plain C++20.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zrtool {

using Bytes = std::vector<uint8_t>;

// A frame with a short name for reports ("COO", "LSSU SIOS li=2").
struct NamedFrame {
    std::string name;
    Bytes bytes;
};

// pcap file image (microsecond timestamps, one second apart from 0) holding the frames.
// Little-endian appends, for pcap headers and frame builders.
void appendU16le(Bytes& out, uint32_t v);
void appendU32le(Bytes& out, uint32_t v);

Bytes pcapFile(const std::vector<Bytes>& frames, uint32_t linkType);
Bytes pcapFile(const std::vector<NamedFrame>& frames, uint32_t linkType);
// Writes such a file; false with *error set when it cannot be written.
bool writePcap(const std::string& path, const std::vector<NamedFrame>& frames, std::string* error,
               uint32_t linkType);

// What one pass over a pcap image found: views of the records in order (into the image,
// which must outlive them) and the link type; warning names a last record that the file
// ends inside (a capture cut short: "record N at offset O is cut short ..."), which is left
// out; damage names a damaged record ("record N at offset O: length L runs past the end of
// the file", or "... is too large" above 256 KiB) that ended the list, records holding the
// ones before it. N counts from 1, O is the offset of the record header in the file.
struct PcapScan {
    std::vector<std::span<const uint8_t>> records;
    uint32_t linkType = 0;
    std::string warning;
    std::string damage;
};
// Either byte order, microsecond or nanosecond timestamps; empty with *error set when the
// image is not a pcap file. A record that runs past the end of the file is cut short when
// its header is sound (length within the snapshot length and the original length) and
// damaged otherwise.
std::optional<PcapScan> scanPcap(const uint8_t* data, std::size_t size, std::string* error);

// The frames of a pcap image; empty with *error set when it is not a pcap file or holds a
// damaged record (the damage text). A cut last record ends the list. *linkType receives
// the link type when given.
std::optional<std::vector<Bytes>> parsePcap(const uint8_t* data, std::size_t size,
                                            std::string* error, uint32_t* linkType = nullptr);
// The same records without copies: views into the image, which must outlive them.
std::optional<std::vector<std::span<const uint8_t>>> pcapRecords(const uint8_t* data, std::size_t size,
                                                                 std::string* error,
                                                                 uint32_t* linkType = nullptr);
// The frames of a file; empty with *error set when it cannot be read.
std::optional<std::vector<Bytes>> readPcap(const std::string& path, std::string* error,
                                           uint32_t* linkType = nullptr);

} // namespace zrtool
