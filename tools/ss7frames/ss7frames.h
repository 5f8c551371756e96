#pragma once

// Builds SS7 signal units from their fields, ITU-T formats (Q.703, Q.704, Q.707), as a
// decoder sees them: no flags and no check bits. Also writes them to a pcap file with
// link type MTP2 (140).

#include "CorpusMix.h"
#include "PcapFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ss7frames {

using zrtool::Bytes;
using zrtool::NamedFrame;

// pcap link type of MTP2 frames without the frame check sequence.
constexpr uint32_t kLinkTypeMtp2 = 140;

// Highest value of the 6-bit length indicator; longer MSUs carry 63 (Q.703 2.3.3).
constexpr int kMaxLi = 63;

// Sequence numbers and indicator bits of the MTP2 header. The defaults give the octets
// 85 86, as in the reference frames.
struct Mtp2Header {
    uint8_t bsn = 5;
    bool bib = true;
    uint8_t fsn = 6;
    bool fib = true;
};

// Q.703 status indications of an LSSU.
enum class LinkStatus : uint8_t { SIO = 0, SIN = 1, SIE = 2, SIOS = 3, SIPO = 4, SIB = 5 };

// Service information octet: service indicator (4 bits), spare/priority (2 bits) and
// network indicator (2 bits).
struct Sio {
    uint8_t si = 0;
    uint8_t ni = 2;
    uint8_t priority = 0;
};

// ITU routing label: 14-bit DPC, 14-bit OPC, 4-bit SLS.
struct RoutingLabel {
    uint16_t dpc = 0;
    uint16_t opc = 0;
    uint8_t sls = 0;
};

// Service indicators named by Q.704 14.2.1 (those the frames here use).
namespace si {
constexpr uint8_t SNM = 0;
constexpr uint8_t MTN = 1;
constexpr uint8_t MTNS = 2;
constexpr uint8_t SCCP = 3;
constexpr uint8_t TUP = 4;
constexpr uint8_t ISUP = 5;
constexpr uint8_t DUP = 6;
constexpr uint8_t BISUP = 9;
constexpr uint8_t BICC = 13;
} // namespace si

// The three header octets: BSN/BIB, FSN/FIB, LI with two spare bits (li is cut to 6 bits).
Bytes mtp2Header(int li, const Mtp2Header& header = {});
// Fill-in signal unit, LI 0.
Bytes fisu(const Mtp2Header& header = {});
// Link status signal unit with a one-octet (li 1) or two-octet (li 2) status field;
// the second octet is spare (0). status is the whole first status octet.
Bytes lssu(uint8_t status, int li = 1, const Mtp2Header& header = {});
Bytes lssu(LinkStatus status, int li = 1, const Mtp2Header& header = {});

uint8_t sioOctet(const Sio& sio);
Bytes routingLabel(const RoutingLabel& label);

// Message signal unit: MTP2 header, SIO, routing label, then the user part's octets
// (which begin after the routing label). LI counts SIO, label and payload, at most 63.
Bytes msu(const Sio& sio, const RoutingLabel& label, std::span<const uint8_t> payload,
          const Mtp2Header& header = {});
// Message signal unit with a raw signalling information field after the SIO (no label).
Bytes msuRaw(const Sio& sio, std::span<const uint8_t> sif, const Mtp2Header& header = {});

// Signalling network management (Q.704 clause 15): message headings H1H0 as one octet.
namespace snm {
enum Heading : uint8_t {
    COO = 0x11, COA = 0x21, XCO = 0x31, XCA = 0x41, CBD = 0x51, CBA = 0x61,
    ECO = 0x12, ECA = 0x22,
    RCT = 0x13, TFC = 0x23,
    TFP = 0x14, TFR = 0x34, TFA = 0x54,
    RST = 0x15, RSR = 0x25,
    LIN = 0x16, LUN = 0x26, LIA = 0x36, LUA = 0x46, LID = 0x56, LFU = 0x66, LLT = 0x76,
    LRT = 0x86,
    TRA = 0x17,
    DLC = 0x18, CSS = 0x28, CNS = 0x38, CNP = 0x48,
    UPU = 0x1A,
};

// What follows the heading.
enum class Operands {
    None,           // heading only
    Fsn,            // FSN of last accepted MSU (7 bits) + spare 1
    ExtendedFsn,    // 24-bit field carrying the FSN (Q.704 15.4)
    ChangebackCode, // 8 bits
    Destination,    // destination 14 + spare (or congestion status, TFC) 2
    DataLink,       // signalling data link identity 12 + spare 4
    UserPart,       // destination 14, spare 2, user part 4, cause 4
};

struct HeadingInfo {
    uint8_t heading;
    const char* acronym;
    Operands operands;
};

// Every ITU heading, in heading-group order.
std::span<const HeadingInfo> headings();
const HeadingInfo* findHeading(uint8_t heading);

// Operand values; each message uses the ones its kind carries.
struct Fields {
    uint32_t fsn = 0;        // Fsn (7 bits) or ExtendedFsn (24 bits)
    uint8_t changeback = 0;
    uint16_t destination = 0;
    uint8_t status = 0;      // the 2 bits after the destination (TFC congestion status)
    uint16_t link = 0;
    uint8_t userPart = 0;
    uint8_t cause = 0;
};

// The SNM message (heading and operands) that follows the routing label.
Bytes message(uint8_t heading, const Fields& fields = {});
} // namespace snm

// Signalling network testing (Q.707).
namespace snt {
constexpr uint8_t SLTM = 0x11;
constexpr uint8_t SLTA = 0x21;
// Heading, spare 4 bits, test length 4 bits, test pattern (at most 15 octets; longer
// patterns are cut).
Bytes message(uint8_t heading, std::span<const uint8_t> pattern);
} // namespace snt

// The MTP frames the oracle and robustness tests use: FISU; LSSU status 0-5 with LI 1
// and 2; every SNM heading with operands; SLTM/SLTA on SI 1 and 2 with test lengths 0,
// 1 and 15; MSUs of SI 3, 4, 5, 6, 9 and 13; NI 0-3, point codes 0, 1, 100 and 16383,
// SLS 0-15.
std::vector<NamedFrame> mtpCorpus();

// pcap files with link type MTP2; the same with another link type, and the reader, are
// the shared ones.
Bytes pcapFile(const std::vector<Bytes>& frames);
Bytes pcapFile(const std::vector<NamedFrame>& frames);
bool writePcap(const std::string& path, const std::vector<NamedFrame>& frames, std::string* error);
using zrtool::parsePcap;
using zrtool::pcapFile;
using zrtool::readPcap;
using zrtool::writePcap;

// Corpus mixes that ss7corpus can write ("--mix NAME"). "mtp" is built in; other
// libraries add theirs with registerMix, for example from a static initializer of a file
// linked whole into ss7corpus.
using zrtool::Mix;
using zrtool::MixOptions;

bool registerMix(Mix mix);
const std::vector<Mix>& mixes();
const Mix* findMix(std::string_view name);

} // namespace ss7frames
