#pragma once
// The 260-byte header at the start of a trace buffer. Fields are reached through
// accessors only: head, tail, size and max_packet_size are whole aligned 32-bit
// little-endian words; the flags are single bytes.
//
// The writer copies a record, then publishes head with a release store; readers
// load head (and the other words) with acquire and re-read them on every call, so a
// reader never sees a torn offset or a head ahead of its record.

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

class alignas(4) CBInfo {
public:
    static constexpr std::size_t Size = 260;
    static constexpr std::uint32_t MaxPacketSize = 300;
    static constexpr char Signature[4] = {'w', 'z', '4', 'k'};

    // Byte offsets of the fields.
    static constexpr std::size_t SignatureAt = 0;
    static constexpr std::size_t HeadAt = 4;
    static constexpr std::size_t TailAt = 8;
    static constexpr std::size_t SizeAt = 12;
    static constexpr std::size_t MaxPacketSizeAt = 16;
    static constexpr std::size_t OverwriteAt = 20;
    static constexpr std::size_t FullAt = 21;
    static constexpr std::size_t LockedAt = 28;

    bool signatureMatches() const { return std::memcmp(bytes(), Signature, 4) == 0; }
    void writeSignature() { std::memcpy(bytes(), Signature, 4); }

    std::uint32_t head() const { return loadWord(HeadAt, std::memory_order_acquire); }
    std::uint32_t tail() const { return loadWord(TailAt, std::memory_order_acquire); }
    std::uint32_t size() const { return loadWord(SizeAt, std::memory_order_acquire); }
    std::uint32_t max_packet_size() const { return loadWord(MaxPacketSizeAt, std::memory_order_acquire); }

    void setHead(std::uint32_t v) { storeWord(HeadAt, v); }
    void setTail(std::uint32_t v) { storeWord(TailAt, v); }
    void setSize(std::uint32_t v) { storeWord(SizeAt, v); }
    void setMaxPacketSize(std::uint32_t v) { storeWord(MaxPacketSizeAt, v); }

    std::uint8_t overwrite() const { return loadByte(OverwriteAt); }
    std::uint8_t full() const { return loadByte(FullAt); }
    std::uint8_t locked() const { return loadByte(LockedAt); }
    void setOverwrite(std::uint8_t v) { storeByte(OverwriteAt, v); }
    void setFull(std::uint8_t v) { storeByte(FullAt, v); }
    void setLocked(std::uint8_t v) { storeByte(LockedAt, v); }

    // The header of a linear image: all zero, max_packet_size 300, the signature.
    void makeImage()
    {
        std::memset(m_words, 0, sizeof m_words);
        setMaxPacketSize(MaxPacketSize);
        writeSignature();
    }

    const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(m_words); }
    unsigned char* bytes() { return reinterpret_cast<unsigned char*>(m_words); }

private:
    static std::uint32_t toLittle(std::uint32_t v)
    {
        if constexpr (std::endian::native == std::endian::big)
            return ((v & 0xffu) << 24) | ((v & 0xff00u) << 8) | ((v >> 8) & 0xff00u) | (v >> 24);
        return v;
    }
    std::uint32_t& word(std::size_t at) const { return const_cast<std::uint32_t&>(m_words[at / 4]); }

    std::uint32_t loadWord(std::size_t at, std::memory_order order) const
    {
        return toLittle(std::atomic_ref<std::uint32_t>(word(at)).load(order));
    }
    void storeWord(std::size_t at, std::uint32_t v)
    {
        std::atomic_ref<std::uint32_t>(word(at)).store(toLittle(v), std::memory_order_release);
    }
    std::uint8_t loadByte(std::size_t at) const
    {
        auto* b = const_cast<unsigned char*>(bytes() + at);
        return std::atomic_ref<unsigned char>(*b).load(std::memory_order_acquire);
    }
    void storeByte(std::size_t at, std::uint8_t v)
    {
        std::atomic_ref<unsigned char>(bytes()[at]).store(v, std::memory_order_release);
    }

    std::uint32_t m_words[Size / 4];
};

static_assert(sizeof(CBInfo) == CBInfo::Size);
static_assert(alignof(CBInfo) == 4);
static_assert(std::atomic_ref<std::uint32_t>::required_alignment <= 4);
