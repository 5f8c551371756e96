// Shared pieces of the sample generator: one frame with its manifest fields, the
// random source, and octet builders for the protocol families.
#pragma once

#include "TraceFormat.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tg {

// One captured frame and what the manifest says about it.
struct SampleFrame {
    std::uint64_t timeUs = 0; // since the sample's start
    std::uint8_t link = 0;
    Bytes frame;              // without FCS
    std::string protocol;
    std::string message;
    std::string info;
    std::string opc;
    std::string dpc;
    std::string ref;          // CIC or call reference
    std::string cgpn;
    std::string cdpn;
    std::string cause;
    bool fault = false;       // a deliberately damaged frame
};

using SampleFrames = std::vector<SampleFrame>;

// A small deterministic generator (splitmix64).
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next();
    // Uniform in [lo, hi].
    std::uint32_t range(std::uint32_t lo, std::uint32_t hi);
    std::string digits(int count);

private:
    std::uint64_t m_state;
};

// Octet builder with the encodings the families share.
class Octets {
public:
    Octets() = default;
    Octets(std::initializer_list<std::uint8_t> init) : m_b(init) {}
    Octets& u8(unsigned v);
    Octets& u16be(unsigned v);
    Octets& u16le(unsigned v);
    Octets& add(const Bytes& b);
    Octets& add(const Octets& o) { return add(o.bytes()); }
    // Digits two to an octet, first digit in the low nibble; an odd count is padded
    // with filler (0 for ISUP addresses, 0xf for TBCD).
    Octets& bcd(const std::string& digits, unsigned filler);
    Octets& ia5(const std::string& text);
    std::size_t size() const { return m_b.size(); }
    const Bytes& bytes() const { return m_b; }
    Bytes& bytes() { return m_b; }

private:
    Bytes m_b;
};

// BER: tag, definite length, contents.
Octets ber(unsigned tag, const Octets& contents);
Octets berTag2(unsigned tag1, unsigned tag2, const Octets& contents);
Octets berInt(unsigned tag, unsigned value);

// The four traffic sources, each appending its frames for durationUs of traffic.
void addIsupTraffic(SampleFrames& out, Random& rnd, std::uint64_t durationUs);
void addTcapTraffic(SampleFrames& out, Random& rnd, std::uint64_t durationUs);
void addPriTraffic(SampleFrames& out, Random& rnd, std::uint64_t durationUs);
void addV5Traffic(SampleFrames& out, Random& rnd, std::uint64_t durationUs);

// MTP2 signal unit framing shared by links 0 and 1.
struct Mtp2State {
    unsigned fsn[2] = {0, 0};
    bool fib[2] = {true, true};
    bool bib[2] = {true, true};
    // Builds a signal unit sent in direction dir (0 or 1) with payload after LI.
    Bytes unit(int dir, const Bytes& payload, bool advance);
};

// MTP3 ITU routing label: DPC, OPC (14 bits each) and SLS, sent low octet first.
Octets routingLabel(unsigned dpc, unsigned opc, unsigned sls);

} // namespace tg
