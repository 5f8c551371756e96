#pragma once
// V5 frames built from their fields: the envelope function address, the V5 data link
// (the LAPD layout with a 13-bit address), the LAPD frames of ISDN user ports and the V5
// layer-3 messages. Plain C++20; frames are as the V5 codec sees them, envelope first.
// The address and control fields come from dssframes' LAPD builders.

#include "CorpusMix.h"
#include "PcapFile.h"
#include "dssframes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace v5frames {

using zrtool::Bytes;
using zrtool::Mix;
using zrtool::MixOptions;
using zrtool::NamedFrame;

// Link types: our frames, the V5 data-link feed and the LAPD feed for tshark.
constexpr uint32_t kLinkTypeV5 = 149;
constexpr uint32_t kLinkTypeV5dl = 147;
constexpr uint32_t kLinkTypeLapd = 203;

// The V5 protocol envelope addresses.
enum Group : uint16_t { Pstn = 8176, Control = 8177, Bcc = 8178, Protection = 8179, LinkControl = 8180 };

using dssframes::SType;
using dssframes::UType;

// A 13-bit address in two octets: bits 13-8, C/R and EA 0, then bits 7-1 and EA 1 (the
// LAPD address with SAPI and TEI as the upper and lower parts).
Bytes address13(unsigned address, unsigned cr = 0);
dssframes::Address lapdLayout(unsigned address, unsigned cr = 0);
// The modifier bits of a U control octet with P/F clear.
uint8_t uCode(UType type);
const char* kindName(SType type);
const char* kindName(UType type);

// One information element: single-octet ones carry their whole value as id.
struct Element {
    uint8_t id;
    Bytes contents;
};
// The layer-3 address octets of a group; isdnPort picks the ISDN form in the control
// protocol, source the BCC source bit.
Bytes l3Address(Group group, unsigned address, bool isdnPort = false, unsigned source = 0);
Bytes l3Message(Group group, unsigned address, uint8_t type, const std::vector<Element>& elements,
                bool isdnPort = false);

// A frame with what it encodes: fields as name/value texts (values in decimal).
struct V5Frame {
    enum class Feed { V5dl, Lapd };
    std::string name;
    Bytes bytes;
    Feed feed = Feed::V5dl;
    // A deliberate fault: decode must report it.
    bool fault = false;
    std::vector<std::pair<std::string, std::string>> fields;

    // The field's value; empty when the frame has none.
    std::string field(std::string_view key) const;
};

// The frame without its 2-octet envelope address, as the tshark feeds carry it.
Bytes feedBytes(const V5Frame& frame);

// An I frame on a V5 protocol address carrying a layer-3 message.
V5Frame iFrame(std::string name, Group group, unsigned ns, unsigned nr, unsigned address,
               uint8_t type, const std::vector<Element>& elements, bool isdnPort = false);
V5Frame sFrame(Group group, SType kind, unsigned nr, unsigned cr = 0, unsigned pf = 0);
V5Frame uFrame(Group group, UType kind, unsigned cr = 0, unsigned pf = 0);
// The LAPD frame of an ISDN user port (from dssframes) in an envelope (envelope address
// 0-8175); ftype names its frame type.
V5Frame isdnFrame(std::string name, unsigned envelope, const dssframes::Address& address,
                  const Bytes& lapdFrame, std::string ftype);

// Every message type, element and frame kind, and the deliberate faults.
std::vector<V5Frame> oracleFrames();
// A benchmark shape: a third RR, PSTN SIGNAL and SIGNAL ACK with ESTABLISH/DISCONNECT
// pairs, some control and BCC allocation.
std::vector<V5Frame> benchFrames(uint32_t count, uint32_t seed);
// The frames of a mix by name (oracle, bench); empty for another name.
std::vector<V5Frame> framesOfMix(std::string_view name, const MixOptions& options);

const std::vector<Mix>& mixes();
const Mix* findMix(std::string_view name);

} // namespace v5frames
