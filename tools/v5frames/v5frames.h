#pragma once
// V5 frames built from their fields: the envelope function address, the V5 data link
// (13-bit address, control field), the LAPD frames of ISDN user ports and the V5
// layer-3 messages. Plain C++20; frames are as the V5 codec sees them, envelope first.

#include "CorpusMix.h"
#include "PcapFile.h"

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

// A 13-bit address in two octets: bits 13-8, C/R and EA 0, then bits 7-1 and EA 1.
Bytes address13(unsigned address, unsigned cr = 0);
// A LAPD address: SAPI, C/R and EA 0, then TEI and EA 1.
Bytes lapdAddress(unsigned sapi, unsigned cr, unsigned tei);

enum class SKind : uint8_t { RR = 0, RNR = 1, REJ = 2 };
enum class UKind : uint8_t { UI, DM, DISC, UA, SABME, FRMR, XID };
Bytes iControl(unsigned ns, unsigned nr, unsigned p = 0);
Bytes sControl(SKind kind, unsigned nr, unsigned pf = 0);
Bytes uControl(UKind kind, unsigned pf = 0);
const char* kindName(SKind kind);
const char* kindName(UKind kind);
// The modifier bits of a U control octet with P/F clear.
uint8_t uCode(UKind kind);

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
V5Frame sFrame(Group group, SKind kind, unsigned nr, unsigned cr = 0, unsigned pf = 0);
V5Frame uFrame(Group group, UKind kind, unsigned cr = 0, unsigned pf = 0);
// The LAPD frame of an ISDN user port in an envelope (envelope address 0-8175).
V5Frame isdnFrame(std::string name, unsigned envelope, unsigned sapi, unsigned tei,
                  const Bytes& control, const Bytes& info);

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
