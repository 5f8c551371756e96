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
