#pragma once

// SCCP (ITU-T Q.713), TCAP (ITU-T Q.773), MAP (3GPP TS 29.002) and INAP/CAP (Q.1218,
// 3GPP TS 29.078) encoders: SCCP message layouts with their pointers, addresses and
// SCCP management, TCAP packages with dialogue and component portions, and the
// arguments of the daily MAP operations and InitialDP. Written from the standards and
// independent of any protocol description, so that a decoder can be checked against
// these frames and against tshark.

#include "ss7frames.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ss7frames::sccp {

// Message types (Q.713 Table 1).
namespace msg {
constexpr uint8_t CR = 1, CC = 2, CREF = 3, RLSD = 4, RLC = 5, DT1 = 6, DT2 = 7, AK = 8,
                  UDT = 9, UDTS = 10, ED = 11, EA = 12, RSR = 13, RSC = 14, ERR = 15, IT = 16,
                  XUDT = 17, XUDTS = 18, LUDT = 19, LUDTS = 20;
}

// An SCCP address (Q.713 3.4). gti 0 carries no global title.
struct Address {
    int pc = -1;  // -1: none
    int ssn = -1; // -1: none
    uint8_t gti = 0;
    bool routeOnSsn = false;
    uint8_t tt = 0;
    uint8_t np = 1;
    uint8_t nai = 4;
    std::string digits;
};
Bytes address(const Address& a);
// Route on GT, GTI 4, E.164, international, with SSN and no PC.
Address gtAddress(uint8_t ssn, const std::string& digits);

// The whole SCCP message: type, fixed part, pointers, variable part and, when
// optionalPart, the optional parameters (code, contents) and the end octet.
struct Message {
    uint8_t type = msg::UDT;
    Bytes fixed;
    std::vector<Bytes> variable;
    bool optionalPart = false;
    std::vector<std::pair<uint8_t, Bytes>> optional;
};
Bytes encode(const Message& m);
Bytes udt(const Address& called, const Address& calling, const Bytes& data, uint8_t cls = 0x80);
// XUDT with hop counter 15; segmentation (4 octets) and importance when given.
Bytes xudt(const Address& called, const Address& calling, const Bytes& data,
           const Bytes& segmentation = {}, int importance = -1);

// SCCP management (Q.713 5.1): SSA 1 ... SSC 6.
Bytes scmg(uint8_t type, uint8_t ssn, uint16_t pc, uint8_t smi = 0, int congestion = -1);

// BER: short or long-form definite length, or indefinite with end-of-contents.
enum class Length { Short, Long1, Long2, Indefinite };
Bytes ber(uint8_t tag, const Bytes& contents, Length form = Length::Short);
Bytes berTag2(uint8_t tag0, uint8_t tag1, const Bytes& contents);
Bytes integer(uint8_t tag, uint32_t value);
Bytes tbcd(const std::string& digits);
// AddressString: extension, nature 1 (international), plan 1 (E.164), TBCD digits.
Bytes isdnAddress(const std::string& digits);

// TCAP packages (Q.773 Table 8) and portions.
namespace tc {
constexpr uint8_t Unidirectional = 0x61, Begin = 0x62, End = 0x64, Continue = 0x65,
                  Abort = 0x67;
struct Package {
    uint8_t type = Begin;
    Bytes otid;
    Bytes dtid;
    int pAbortCause = -1;
    Bytes dialogue;   // whole dialogue portion, 0x6B
    std::vector<Bytes> components;
    Length form = Length::Short;
};
Bytes encode(const Package& p);
// Application-context OID contents, for example {0,4,0,0,1,0,1,3}: one octet per arc.
Bytes oid(std::initializer_list<uint8_t> arcs);
Bytes aarq(const Bytes& acn);
Bytes aare(const Bytes& acn, uint8_t result, uint8_t diagnostic);
Bytes abrt(uint8_t source);
Bytes audt(const Bytes& acn);
// Invoke with invoke id, local operation and argument.
Bytes invoke(uint8_t id, uint8_t op, const Bytes& argument, Length form = Length::Short);
Bytes returnResultLast(uint8_t id, uint8_t op, const Bytes& result, Length form = Length::Short);
Bytes returnResultNotLast(uint8_t id, uint8_t op, const Bytes& result);
Bytes returnError(uint8_t id, uint8_t error);
// problemTag 0x80 general ... 0x83 return error.
Bytes reject(uint8_t id, uint8_t problemTag, uint8_t problem);
} // namespace tc

// MAP arguments of the daily operations; imsi and msisdn are digit texts.
namespace map {
Bytes updateLocation(const std::string& imsi, const std::string& msc, const std::string& vlr);
Bytes updateLocationRes(const std::string& hlr);
Bytes insertSubscriberData(const std::string& imsi, const std::string& msisdn);
Bytes sendRoutingInfo(const std::string& msisdn);
Bytes mtForwardSM(const std::string& imsi, const std::string& sca, const Bytes& tpdu);
Bytes sendRoutingInfoForSM(const std::string& msisdn, const std::string& sca);
Bytes sendAuthenticationInfo(const std::string& imsi);
Bytes ussd(const std::string& text7bit);
Bytes purgeMS(const std::string& imsi, const std::string& vlr);
Bytes anyTimeInterrogation(const std::string& msisdn, const std::string& scf);
} // namespace map

// InitialDP (Q.1218 / CAP): service key, called and calling party numbers, event type.
Bytes initialDP(uint32_t serviceKey, const std::string& called, const std::string& calling,
                bool cap);

// The label of an MSU carrying SCCP.
Bytes sccpMsu(const Bytes& sccp, uint16_t dpc = 200, uint16_t opc = 100, uint8_t sls = 1);

// The oracle corpus: every message type, GTI 0-4, SCMG, XUDT with segmentation, every
// package with and without dialogue, TIDs of 1, 2 and 4 octets, components of each kind
// in long-form and indefinite encodings, the daily MAP operations, InitialDP on SSN 146
// and 241, a FISU, an LSSU and an SI 5 frame.
std::vector<NamedFrame> sccpCorpus();
// A MAP Begin with GT addresses, an AARQ and an updateLocation invoke.
Bytes typicalBegin();
// Seeded traffic: UDT/XUDT with MAP and CAP dialogues, a tenth connection-oriented and
// SCMG, FISUs as on a live link.
std::vector<NamedFrame> benchMix(uint32_t count, uint32_t seed);

} // namespace ss7frames::sccp
