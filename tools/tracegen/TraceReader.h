// Reads a trace file and walks its records, applying every check of
// docs/trace-format.md. Independent of the tracebuffer library.
#pragma once

#include "TraceFormat.h"

#include <optional>
#include <string>
#include <vector>

namespace tg {

class TraceFile {
public:
    TraceFile() = default;
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;
    ~TraceFile();

    // Maps path read-only; false with a message in *error.
    bool open(const std::string& path, std::string* error);
    // Checks the header against the file length; false with the reason.
    bool validateHeader(std::string* error) const;
    // Walks from tail to head, collecting record offsets; false with the reason.
    bool walk(std::vector<std::uint32_t>* offsets, std::string* error) const;

    const std::uint8_t* bytes() const { return m_bytes; }
    std::size_t length() const { return m_length; }
    const std::uint8_t* dataArea() const { return m_bytes + kHeaderSize; }
    std::uint32_t head() const { return readU32le(m_bytes + kOffHead); }
    std::uint32_t tail() const { return readU32le(m_bytes + kOffTail); }
    std::uint32_t size() const { return readU32le(m_bytes + kOffSize); }
    std::uint32_t maxPacketSize() const { return readU32le(m_bytes + kOffMaxPacket); }
    std::uint8_t overwrite() const { return m_bytes[kOffOverwrite]; }
    std::uint8_t full() const { return m_bytes[kOffFull]; }
    std::uint8_t locked() const { return m_bytes[kOffLocked]; }

    // Record accessors for an offset the walk returned.
    std::uint32_t seconds(std::uint32_t off) const { return readU32le(dataArea() + off + kRecSeconds); }
    std::uint32_t micros(std::uint32_t off) const { return readU32le(dataArea() + off + kRecMicros); }
    std::uint8_t link(std::uint32_t off) const { return dataArea()[off + kRecLink]; }
    std::uint16_t bodySize(std::uint32_t off) const { return readU16le(dataArea() + off + kRecBodySize); }
    const std::uint8_t* body(std::uint32_t off) const { return dataArea() + off + kRecordHeaderSize; }

private:
    std::string m_path;
    const std::uint8_t* m_bytes = nullptr;
    std::size_t m_length = 0;
    void* m_map = nullptr;
};

} // namespace tg
