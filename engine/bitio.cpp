#include "bitio.h"

#include "error.h"

namespace engine {

namespace {

constexpr const char* kDecoder = "Decoder internal error";
constexpr const char* kEncoder = "Encoder internal error";

bool outside(int32_t length, int32_t bitPosition, int32_t bitCount)
{
    return bitPosition < 0 || length < 0 ||
           int64_t(bitPosition) + bitCount > int64_t(length) * 8;
}

void checkWrite(int32_t size, int32_t bitPosition, int32_t bitCount)
{
    if (bitCount > 32)
        throw TError(0, kEncoder, "Write:Invalid arguments");
    if (outside(size, bitPosition, bitCount))
        throw TError(0, kEncoder, "Encoding:Out of stream space");
}

uint32_t mask(int32_t n) { return n >= 32 ? 0xFFFFFFFFu : (uint32_t(1) << n) - 1; }

} // namespace

uint32_t readBitsLsb(const uint8_t* data, int32_t length, int32_t bitPosition, int32_t bitCount)
{
    if (bitCount > 32 || bitCount < 0)
        throw TError(0, kDecoder, "Read:Invalid arguments");
    if (outside(length, bitPosition, bitCount))
        throw TError(0, kDecoder, "Read:Stream limits exceeded!");
    if (bitCount == 0)
        return 0;
    const int32_t first = bitPosition >> 3;
    const int32_t last = (bitPosition + bitCount - 1) >> 3;
    uint64_t acc = 0;
    for (int32_t i = last; i >= first; --i)
        acc = (acc << 8) | data[i];
    return uint32_t(acc >> (bitPosition & 7)) & mask(bitCount);
}

uint32_t readBitsMsb(const uint8_t* data, int32_t length, int32_t bitPosition, int32_t bitCount)
{
    if (bitCount <= 0)
        throw TError(0, kDecoder, "Read:Invalid arguments");
    if (bitCount > 32)
        throw TError(0, kDecoder, "Read:Too much bits requested");
    if (outside(length, bitPosition, bitCount))
        throw TError(0, kDecoder, "Read:Stream limits exceeded!");
    const int32_t first = bitPosition >> 3;
    const int32_t last = (bitPosition + bitCount - 1) >> 3;
    uint64_t acc = 0;
    for (int32_t i = first; i <= last; ++i)
        acc = (acc << 8) | data[i];
    const int32_t tail = (last + 1) * 8 - (bitPosition + bitCount);
    return uint32_t(acc >> tail) & mask(bitCount);
}

void writeBitsLsb(uint8_t* buffer, int32_t size, int32_t bitPosition, int32_t bitCount,
                  uint32_t value)
{
    if (bitCount <= 0)
        return;
    checkWrite(size, bitPosition, bitCount);
    const int32_t first = bitPosition >> 3;
    const int32_t last = (bitPosition + bitCount - 1) >> 3;
    const int shift = bitPosition & 7;
    const uint64_t m = uint64_t(mask(bitCount)) << shift;
    const uint64_t v = (uint64_t(value & mask(bitCount))) << shift;
    for (int32_t i = first; i <= last; ++i) {
        const int s = (i - first) * 8;
        const uint8_t om = uint8_t(m >> s);
        buffer[i] = uint8_t((buffer[i] & ~om) | (uint8_t(v >> s) & om));
    }
}

void writeBitsMsb(uint8_t* buffer, int32_t size, int32_t bitPosition, int32_t bitCount,
                  uint32_t value)
{
    if (bitCount <= 0)
        return;
    checkWrite(size, bitPosition, bitCount);
    const int32_t first = bitPosition >> 3;
    const int32_t last = (bitPosition + bitCount - 1) >> 3;
    const int tail = (last + 1) * 8 - (bitPosition + bitCount);
    const uint64_t m = uint64_t(mask(bitCount)) << tail;
    const uint64_t v = uint64_t(value & mask(bitCount)) << tail;
    for (int32_t i = last; i >= first; --i) {
        const int s = (last - i) * 8;
        const uint8_t om = uint8_t(m >> s);
        buffer[i] = uint8_t((buffer[i] & ~om) | (uint8_t(v >> s) & om));
    }
}

} // namespace engine
