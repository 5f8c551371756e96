#pragma once

#include <cstdint>

namespace engine {

// Bit readers and writers over a frame of `length` (or `size`) octets. Stream bit k is
// bit (k mod 8) of octet k div 8 least significant bit first, bit 7 - (k mod 8) most
// significant bit first. Only the octets that hold the bits are touched.

// The first stream bit is the value's least significant bit.
uint32_t readBitsLsb(const uint8_t* data, int32_t length, int32_t bitPosition, int32_t bitCount);
// The first stream bit is the value's most significant bit.
uint32_t readBitsMsb(const uint8_t* data, int32_t length, int32_t bitPosition, int32_t bitCount);

// Writers put the bitCount low bits of value; bitCount <= 0 writes nothing.
void writeBitsLsb(uint8_t* buffer, int32_t size, int32_t bitPosition, int32_t bitCount,
                  uint32_t value);
void writeBitsMsb(uint8_t* buffer, int32_t size, int32_t bitPosition, int32_t bitCount,
                  uint32_t value);

// Bit order 1 is least significant bit first, any other value most significant bit first.
inline uint32_t readBits(int bitOrder, const uint8_t* data, int32_t length, int32_t bitPosition,
                         int32_t bitCount)
{
    if (bitCount >= 1 && bitCount <= 32 && bitPosition >= 0 && length >= 0 &&
        int64_t(bitPosition) + bitCount <= int64_t(length) * 8) {
        // In bounds: the readers' arithmetic inline, touching only the octets of the bits.
        const int32_t offset = bitPosition & 7;
        if (offset + bitCount <= 8) {
            // Within one octet, the common case.
            const uint32_t octet = data[bitPosition >> 3];
            const uint32_t low = (uint32_t(1) << bitCount) - 1;
            return (bitOrder == 1 ? octet >> offset : octet >> (8 - offset - bitCount)) & low;
        }
        const int32_t first = bitPosition >> 3;
        const int32_t last = (bitPosition + bitCount - 1) >> 3;
        const uint32_t mask = bitCount >= 32 ? 0xFFFFFFFFu : (uint32_t(1) << bitCount) - 1;
        uint64_t acc = 0;
        if (bitOrder == 1) {
            for (int32_t i = last; i >= first; --i)
                acc = (acc << 8) | data[i];
            return uint32_t(acc >> (bitPosition & 7)) & mask;
        }
        for (int32_t i = first; i <= last; ++i)
            acc = (acc << 8) | data[i];
        return uint32_t(acc >> ((last + 1) * 8 - (bitPosition + bitCount))) & mask;
    }
    return bitOrder == 1 ? readBitsLsb(data, length, bitPosition, bitCount)
                         : readBitsMsb(data, length, bitPosition, bitCount);
}

inline void writeBits(int bitOrder, uint8_t* buffer, int32_t size, int32_t bitPosition,
                      int32_t bitCount, uint32_t value)
{
    if (bitOrder == 1)
        writeBitsLsb(buffer, size, bitPosition, bitCount, value);
    else
        writeBitsMsb(buffer, size, bitPosition, bitCount, value);
}

} // namespace engine
