// tracefeed FILE BYTES RATE: creates a ring trace of BYTES bytes with overwrite 1, then
// pushes generated test-codec frames at RATE packets per second until it is stopped.

#include "CBData.h"
#include "MMFile.h"
#include "velmo.h"

#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/time.h>
#include <thread>
#include <vector>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int)
{
    stopRequested = 1;
}

bool parseUnsigned(const char* text, unsigned long long max, unsigned long long& out)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (errno != 0 || !end || *end != '\0' || text[0] == '-' || v == 0 || v > max)
        return false;
    out = v;
    return true;
}

// Frame of packet k for the test codec: type 1..3, flag bit 0 on every seventh packet
// (a failed decode), OPC, CIC and CdPN "N<k>", then two FCS octets.
std::vector<std::uint8_t> record(unsigned long long k)
{
    const std::string cdpn = "N" + std::to_string(k);
    std::vector<std::uint8_t> body = {
        static_cast<std::uint8_t>(1 + k % 3), static_cast<std::uint8_t>(k % 7 == 3 ? 1 : 0),
        static_cast<std::uint8_t>(k % 256), static_cast<std::uint8_t>(k & 0xff),
        static_cast<std::uint8_t>((k >> 8) & 0xff)};
    body.insert(body.end(), cdpn.begin(), cdpn.end());
    body.push_back(0xaa);
    body.push_back(0xbb);
    timeval now{};
    ::gettimeofday(&now, nullptr);
    std::vector<std::uint8_t> bytes(zrtrace_packet::HeaderSize + body.size());
    zrtrace_packet::writeHeader(bytes.data(), static_cast<std::uint32_t>(now.tv_sec),
                                static_cast<std::uint32_t>(now.tv_usec), static_cast<std::uint8_t>(k % 3),
                                static_cast<std::uint16_t>(body.size()));
    std::memcpy(bytes.data() + zrtrace_packet::HeaderSize, body.data(), body.size());
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    unsigned long long bytes = 0;
    unsigned long long rate = 0;
    if (argc != 4 || !parseUnsigned(argv[2], 0xFFFFFFFFull, bytes) || !parseUnsigned(argv[3], 1000000, rate)) {
        std::fprintf(stderr, "usage: tracefeed FILE BYTES RATE\n"
                             "  BYTES: size of the trace file (at least 560)\n"
                             "  RATE: packets per second (1 to 1000000)\n");
        return 2;
    }
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    try {
        MMFile file(argv[1], MMFile::ReadWrite, MMFile::Shared, static_cast<unsigned>(bytes));
        CyclicBuffer<BinPacket> ring(static_cast<CBInfo*>(file.address()), static_cast<unsigned>(bytes));
        ring.header()->setOverwrite(1);
        std::printf("tracefeed: %s, %llu bytes, %llu packets per second; Ctrl+C stops\n", argv[1], bytes, rate);
        std::fflush(stdout);
        const auto period = std::chrono::nanoseconds(1000000000ull / rate);
        auto next = std::chrono::steady_clock::now();
        unsigned long long k = 0;
        while (!stopRequested) {
            const auto r = record(k++);
            ring.push(reinterpret_cast<const BinPacket*>(r.data()));
            next += period;
            std::this_thread::sleep_until(next);
        }
        std::printf("tracefeed: %llu packets pushed\n", k);
    } catch (const velmo::exception& e) {
        std::fprintf(stderr, "tracefeed: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
