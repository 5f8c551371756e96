#include "isupframes.h"

#include <random>
#include <string>

namespace ss7frames::isup {

namespace {

uint8_t nibble(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<uint8_t>(c - 'A' + 10);
    return 0;
}

uint8_t oddEven(std::string_view digits)
{
    return digits.size() % 2 ? 0x80 : 0x00;
}

// Number parameters share this shape: O/E with NAI, one indicator octet, digits.
Bytes number(std::string_view digits, uint8_t nai, uint8_t second)
{
    Bytes out{static_cast<uint8_t>(oddEven(digits) | (nai & 0x7f)), second};
    const Bytes packed = packDigits(digits);
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

// Octet 2 of the calling-party-number shape: bit 8, numbering plan, APRI, screening.
uint8_t cgpnIndicators(bool bit8, uint8_t npi, uint8_t presentation, uint8_t screening)
{
    return static_cast<uint8_t>((bit8 ? 0x80 : 0) | ((npi & 7) << 4) |
                                ((presentation & 3) << 2) | (screening & 3));
}

// Octet 2 of the called-party-number shape: INN (or spare), numbering plan, spare.
uint8_t cdpnIndicators(bool inn, uint8_t npi)
{
    return static_cast<uint8_t>((inn ? 0x80 : 0) | ((npi & 7) << 4));
}

// A typical value of each parameter code (Q.763 clause 3), as the corpus uses it where
// the case needs nothing special.
Bytes sampleValue(uint8_t code)
{
    switch (code) {
    case 1: return {0x01, 0x02, 0x03, 0x64, 0x00};                  // call identity, SPC 100
    case 2: return {0x00};                                          // speech
    case 3: return {0x7d, 0x02, 0x91, 0x81};                        // Q.931 HLC IE
    case 6: return {0x00};
    case 7: return {0x20, 0x01};
    case 8: return {0x00};
    case 9: return {0x0a};                                          // ordinary subscriber
    case 10: return callingPartyNumber("4912345678");
    case 11: return number("4923456789", 3, cgpnIndicators(false, 1, 0, 0));
    case 12: return calledPartyNumber("4934567890", 3, true);
    case 13: return {0x01, 0x00, 0x00, 0x64, 0x00, 0x02, 0x05};     // ref, SPC, class, credit
    case 14: return {0x01, 0x00};
    case 15: return {0x01, 0x00};
    case 16: return {0x01};
    case 17: return {0x16, 0x14};
    case 19: return {0x03, 0x11};                                   // diverted, 1 redirection
    case 21: return {0x00};
    case 24: return {0x02};                                         // user-to-user service
    case 26: return {0x21, 0x43, 0x00, 0x07};                       // NI 1234, code 7
    case 29: return {0x80, 0x90, 0xa3};                             // speech, 64 kbit/s, A-law
    case 30: return {0xc8, 0x00};                                   // SPC 200
    case 32: return {0x04, 0x61, 0x62, 0x63};                       // IA5 "abc"
    case 33: return number("4945678901", 4, cgpnIndicators(false, 1, 0, 1));
    case 34: return {0x00};
    case 35: return {0x21, 0x21, 0x43};                             // CIC, 3 digits "1234"
    case 36: return {0x01};                                         // alerting
    case 37: return {0x01, 0xff, 0xff, 0x7f};                       // 1544 kbit/s map
    case 39: return {0x01};
    case 40: return number("4956789012", 3, cgpnIndicators(false, 1, 0, 0));
    case 41: return {0x01};
    case 42: return {0x81};
    case 43: return {0x2c, 0x01};                                   // SPC 300
    case 44: return {0x82};                                         // call is diverting
    case 45: return {0x10, 0x00};
    case 46: return {0x01};
    case 47: return {0x00, 0x12, 0x34};                             // no network id, contents
    case 48: return {0x80, 0x90, 0xa3};
    case 49: return {0x00, 0x0a};
    case 50: return {0x91, 0xa1, 0x06, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00};
    case 51: return {0x01, 0x02};
    case 52: return {0x91, 0x81};                                   // telephony
    case 53: return {0x00};
    case 54: return {0x01};
    case 55: return {0x05};
    case 56: return {0x80};
    case 57: return {0x3d, 0x80};                                   // hop counter, pass on
    case 58: return {0x00, 0x21, 0x43, 0x00, 0x00, 0x01};
    case 59: return {0x01};
    case 60: return {0x01};
    case 61: return {0x1f};
    case 62: return {0x00};
    case 63: return number("4967890123", 3, cgpnIndicators(false, 1, 0, 3));
    case 64: return {0x01};
    case 67: return {0x05};
    case 68: return {0x01};
    case 69: return number("4978901234", 3, cgpnIndicators(false, 1, 0, 3));
    case 75: return {0x01};
    case 76: return {0x01, 0x21, 0x01, 0x43, 0x02, 0x03, 0x65};     // OPSP, GUG, TNRN
    case 77: return {0x01};
    case 78: return {0x01};
    case 91: return {0x81};
    case 101: return {0x12, 0x34};
    case 102: return {0x01, 0x02, 0x03};
    case 110: return {0x81};
    case 111: return number("4989012345", 3, cgpnIndicators(false, 1, 0, 0));
    case 112: return {0x81};
    case 113: return {0x01, 0x02};
    case 114: return {0x81};
    case 115: return {0x41, 0x42};                                  // "AB"
    case 116: return {0x81};
    case 117: return {0x81};
    case 119: return {0x02};
    case 120: return {0x80, 0x80, 0xc0, 0x01, 0x02, 0x03};         // ACI 0, one segment
    case 121: return {0x01};
    case 142: return {0x01};
    case 143: return {0x01};
    case 150: return {0x01};
    case 166: return {0x01};
    case 168: return {0x01};
    case 192: {
        Bytes out{0x06};                                            // additional calling party
        const Bytes n = callingPartyNumber("4922334455", 3, 0, 1);
        out.insert(out.end(), n.begin(), n.end());
        return out;
    }
    case 193: return {0x02, 0x21, 0x43};                            // BCD even, 4 digits
    default: return {0x00};
    }
}

std::vector<Parameter> params(std::initializer_list<uint8_t> codes)
{
    std::vector<Parameter> out;
    for (uint8_t c : codes)
        out.push_back({c, sampleValue(c)});
    return out;
}

Message optionalOnly(uint8_t type, std::vector<Parameter> optional)
{
    Message m;
    m.type = type;
    m.optionalPart = true;
    m.optional = std::move(optional);
    return m;
}

Message iamMessage(std::string_view cdpn, std::vector<Parameter> optional)
{
    Message m;
    m.type = msg::IAM;
    m.fixed = {0x00, 0x20, 0x01, 0x0a, 0x00}; // NCI, FCI, CPC, TMR
    m.variable = {calledPartyNumber(cdpn)};
    m.optionalPart = true;
    m.optional = std::move(optional);
    return m;
}

// Routing labels, network indicators and CICs spread over the ISUP frames.
struct Cycle {
    unsigned n = 0;
    static constexpr uint16_t kCodes[] = {1, 100, 200, 16383, 0, 1234};
    NamedFrame frame(std::string name, Message m)
    {
        static constexpr uint16_t kCics[] = {1, 0, 31, 4095, 1000, 257, 2048, 15};
        if (m.cic == 0)
            m.cic = kCics[n % 8];
        const RoutingLabel label{kCodes[n % 6], kCodes[(n + 2) % 6],
                                 static_cast<uint8_t>(m.cic & 0x0f)};
        const Sio sio{si::ISUP, static_cast<uint8_t>((n / 3) % 4)};
        ++n;
        return {std::move(name), msu(sio, label, encode(m))};
    }
};

void addIams(std::vector<NamedFrame>& out, Cycle& c)
{
    auto withCgpn = [](std::string_view cgpn, std::initializer_list<uint8_t> more) {
        std::vector<Parameter> p{{par::CallingPartyNumber, callingPartyNumber(cgpn)}};
        for (const Parameter& q : params(more))
            p.push_back(q);
        return p;
    };
    out.push_back(
        c.frame("IAM even CdPN even CgPN", iamMessage("4930123456", withCgpn("4940123456", {}))));
    out.push_back(
        c.frame("IAM odd CdPN odd CgPN", iamMessage("493012345", withCgpn("494012345", {8}))));
    out.push_back(c.frame("IAM odd CdPN even CgPN", iamMessage("12345", withCgpn("1234", {}))));
    out.push_back(c.frame("IAM no CgPN", iamMessage("4930123456", params({8, 29}))));
    out.push_back(c.frame("IAM no optional part", iamMessage("0301234567", {})));
    out.push_back(c.frame("IAM CdPN with ST", iamMessage("4930123f", withCgpn("4930", {}))));
    out.push_back(c.frame("IAM CdPN odd with ST", iamMessage("123f", {})));
    out.push_back(c.frame("IAM CdPN with B C E", iamMessage("b12c34e5", withCgpn("5b6c", {}))));
    out.push_back(c.frame("IAM CdPN 0 digits", iamMessage("", withCgpn("4940123456", {}))));
    out.push_back(c.frame("IAM CgPN 0 digits", iamMessage("4930", withCgpn("", {}))));
    out.push_back(c.frame("IAM one digit", iamMessage("7", withCgpn("8", {}))));
    {
        std::vector<Parameter> p{{par::CallingPartyNumber,
                                  callingPartyNumber("4940123456", 4, 1, 1, 1, true)}};
        Message m = iamMessage("004930123456", p);
        m.variable = {calledPartyNumber("004930123456", 4, true, 1)};
        out.push_back(c.frame("IAM international, restricted CgPN", m));
    }
    out.push_back(c.frame("IAM optional set 1",
                          iamMessage("4930555", withCgpn("4940555", {35, 1, 8, 11, 19, 26, 13,
                                                                      40, 32, 3, 29, 42, 192,
                                                                      49, 48, 47, 193, 43, 52,
                                                                      50}))));
    out.push_back(c.frame("IAM optional set 2",
                          iamMessage("4930666", params({57, 44, 51, 58, 62, 63, 76, 75, 91, 101,
                                                        110, 111, 112, 114, 102, 117, 55,
                                                        61, 121}))));
    // tshark 4.0 reports every circuit assignment map as malformed; kept on its own.
    out.push_back(c.frame("IAM circuit assignment map", iamMessage("4930888", params({37}))));
    out.push_back(c.frame("IAM optional set 3",
                          iamMessage("4930777", params({78, 119, 142, 166, 168, 120}))));
    out.push_back(
        c.frame("IAM typical", iamMessage("4930123456", withCgpn("4940654321", {8, 29, 61}))));
}

void addCauses(std::vector<NamedFrame>& out, Cycle& c)
{
    struct CauseCase {
        const char* name;
        uint8_t type;
        Bytes cause;
    };
    const CauseCase cases[] = {
        {"REL 16 normal clearing", msg::REL, causeIndicators(16, 0)},
        {"REL 17 user busy, diagnostics", msg::REL, causeIndicators(17, 1, {0x8a, 0x01})},
        {"REL 1 unallocated, transit network", msg::REL, causeIndicators(1, 3)},
        {"REL 31 public network remote user", msg::REL, causeIndicators(31, 4)},
        {"REL 34 no circuit, recommendation octet", msg::REL, causeIndicators(34, 2, {}, 0, 0)},
        {"REL 127 interworking, beyond interworking", msg::REL, causeIndicators(127, 10)},
        {"REL 21 call rejected, private network", msg::REL, causeIndicators(21, 5)},
        {"REL 102 timer expiry, diagnostics", msg::REL,
         causeIndicators(102, 7, {0x33, 0x30, 0x31})},
        {"RLC 16", msg::RLC, causeIndicators(16, 0)},
        {"RLC 111 protocol error, diagnostics", msg::RLC, causeIndicators(111, 2, {0x01})},
        {"CPG 19 no answer", msg::CPG, causeIndicators(19, 1)},
        {"CPG 18 no user responding, diagnostics", msg::CPG, causeIndicators(18, 4, {0x00, 0x00})},
        {"ACM 16 with cause", msg::ACM, causeIndicators(16, 0)},
        {"ACM 41 temporary failure, diagnostics", msg::ACM, causeIndicators(41, 3, {0x80})},
    };
    for (const CauseCase& k : cases) {
        Message m;
        m.type = k.type;
        m.optionalPart = true;
        if (k.type == msg::REL) {
            m.variable = {k.cause};
        } else {
            if (k.type == msg::CPG)
                m.fixed = {0x02}; // progress
            if (k.type == msg::ACM)
                m.fixed = {0x16, 0x14};
            m.optional = {{par::CauseIndicators, k.cause}};
        }
        out.push_back(c.frame(k.name, m));
    }
}

void addMessageTypes(std::vector<NamedFrame>& out, Cycle& c)
{
    auto fixedOnly = [](uint8_t type, Bytes fixed, bool optionalPart,
                        std::vector<Parameter> optional = {}) {
        Message m;
        m.type = type;
        m.fixed = std::move(fixed);
        m.optionalPart = optionalPart;
        m.optional = std::move(optional);
        return m;
    };
    auto variableOnly = [](uint8_t type, Bytes fixed, std::vector<Bytes> variable,
                           bool optionalPart = false, std::vector<Parameter> optional = {}) {
        Message m;
        m.type = type;
        m.fixed = std::move(fixed);
        m.variable = std::move(variable);
        m.optionalPart = optionalPart;
        m.optional = std::move(optional);
        return m;
    };
    out.push_back(c.frame("SAM", variableOnly(msg::SAM, {}, {subsequentNumber("567")}, true)));
    out.push_back(
        c.frame("SAM even with ST", variableOnly(msg::SAM, {}, {subsequentNumber("5678f")}, true)));
    out.push_back(c.frame("INR", fixedOnly(msg::INR, {0x01, 0x00}, true, params({1, 47, 57}))));
    out.push_back(c.frame("INF", fixedOnly(msg::INF, {0x01, 0x00}, true, params({9, 10, 1, 13}))));
    out.push_back(c.frame("COT", fixedOnly(msg::COT, {0x01}, false)));
    out.push_back(c.frame("ACM", fixedOnly(msg::ACM, {0x16, 0x14}, true,
                                           params({41, 1, 42, 32, 3, 44, 53, 55, 46, 12, 57, 54,
                                                   47, 50, 51, 64, 114, 116, 120, 143}))));
    out.push_back(c.frame("ACM no optional", fixedOnly(msg::ACM, {0x12, 0x14}, true)));
    out.push_back(c.frame("CON", fixedOnly(msg::CON, {0x16, 0x14}, true,
                                           params({41, 77, 33, 42, 46, 45, 55, 53, 114}))));
    out.push_back(c.frame("FOT", optionalOnly(msg::FOT, params({1}))));
    out.push_back(
        c.frame("ANM", optionalOnly(msg::ANM, params({17, 41, 33, 45, 77, 115, 192, 64}))));
    out.push_back(c.frame("ANM empty", optionalOnly(msg::ANM, {})));
    out.push_back(c.frame("REL with optionals",
                          variableOnly(msg::REL, {}, {causeIndicators(16, 0)}, true,
                                       params({19, 12, 30, 39, 115, 119, 150}))));
    out.push_back(c.frame("SUS", fixedOnly(msg::SUS, {0x00}, true, params({1}))));
    out.push_back(c.frame("RES", fixedOnly(msg::RES, {0x01}, true)));
    out.push_back(c.frame("RLC empty", optionalOnly(msg::RLC, {})));
    for (uint8_t type : {msg::CCR, msg::RSC, msg::BLO, msg::UBL, msg::BLA, msg::UBA, msg::LPA,
                         msg::UCIC, msg::OLM}) {
        Message m;
        m.type = type;
        out.push_back(c.frame("type " + std::to_string(type), m));
    }
    out.push_back(c.frame("GRS", variableOnly(msg::GRS, {}, {rangeAndStatus(7, false)})));
    out.push_back(c.frame("GRA", variableOnly(msg::GRA, {}, {rangeAndStatus(7, true, 0x0f)})));
    out.push_back(c.frame("CQM", variableOnly(msg::CQM, {}, {rangeAndStatus(3, false)})));
    out.push_back(c.frame("CQR", variableOnly(msg::CQR, {}, {rangeAndStatus(3, false),
                                                            Bytes{0x0d, 0x0d, 0x0c, 0x00}})));
    out.push_back(
        c.frame("CGB", variableOnly(msg::CGB, {0x00}, {rangeAndStatus(15, true, 0xffff)})));
    out.push_back(c.frame("CGU", variableOnly(msg::CGU, {0x01}, {rangeAndStatus(9, true, 0x3ff)})));
    out.push_back(
        c.frame("CGBA", variableOnly(msg::CGBA, {0x00}, {rangeAndStatus(31, true, 0x80000001u)})));
    out.push_back(c.frame("CGUA", variableOnly(msg::CGUA, {0x00}, {rangeAndStatus(1, true, 0x3)})));
    out.push_back(c.frame("FAR", fixedOnly(msg::FAR, {0x02}, true, params({1, 13, 57}))));
    out.push_back(c.frame("FAA", fixedOnly(msg::FAA, {0x02}, true, params({42, 1, 13, 57}))));
    out.push_back(c.frame(
        "FRJ", variableOnly(msg::FRJ, {0x02}, {causeIndicators(29, 2)}, true, params({42}))));
    {
        // PAM carries a whole message from its type on: an ACM with an empty optional part.
        Message m;
        m.type = msg::PAM;
        m.fixed = {msg::ACM, 0x16, 0x14, 0x00};
        out.push_back(c.frame("PAM", m));
    }
    out.push_back(c.frame("CPG", fixedOnly(msg::CPG, {0x01}, true,
                                           params({1, 17, 41, 3, 42, 12, 32, 44, 47, 50, 53, 46,
                                                   57, 54, 51, 64, 69, 55, 33, 77, 192,
                                                   45, 114, 116, 120}))));
    out.push_back(c.frame("USR",
                          variableOnly(msg::USR, {}, {sampleValue(par::UserToUserInformation)},
                                       true, params({3, 1}))));
    out.push_back(c.frame("CFN", variableOnly(msg::CFN, {}, {causeIndicators(97, 1)}, true)));
    {
        Message m;
        m.type = msg::CRG;
        m.fixed = {0x01, 0x02, 0x03, 0x04};
        out.push_back(c.frame("CRG", m));
    }
    out.push_back(c.frame("NRM", optionalOnly(msg::NRM, params({56, 57, 55}))));
    out.push_back(c.frame("FAC", optionalOnly(msg::FAC, params({56, 57, 50, 51, 69, 3, 44, 12}))));
    out.push_back(c.frame("UPT", optionalOnly(msg::UPT, params({57, 1}))));
    out.push_back(c.frame("UPA", optionalOnly(msg::UPA, params({57, 1}))));
    out.push_back(c.frame("IDR", optionalOnly(msg::IDR, params({59, 56, 57}))));
    out.push_back(c.frame("IRS", optionalOnly(msg::IRS, params({60, 56, 10, 3, 57, 192, 113}))));
    out.push_back(c.frame("SGM", optionalOnly(msg::SGM, params({3, 32, 56, 193, 44, 192}))));
    out.push_back(c.frame("LOP", optionalOnly(msg::LOP, params({56, 57, 67, 68}))));
    out.push_back(c.frame("APM", optionalOnly(msg::APM, params({56, 57, 120}))));
    out.push_back(c.frame("PRI", optionalOnly(msg::PRI, params({56, 57, 8, 41, 120}))));
    {
        std::vector<Parameter> p{{par::SubsequentNumber, subsequentNumber("4321")}};
        p.push_back({56, sampleValue(56)});
        out.push_back(c.frame("SDN", optionalOnly(msg::SDN, p)));
    }
}

} // namespace

Bytes encode(const Message& m)
{
    Bytes out{static_cast<uint8_t>(m.cic & 0xff), static_cast<uint8_t>((m.cic >> 8) & 0x0f),
              m.type};
    out.insert(out.end(), m.fixed.begin(), m.fixed.end());
    // Each pointer counts from its own octet to the length octet of its parameter.
    const size_t pointers = m.variable.size() + (m.optionalPart ? 1 : 0);
    size_t next = pointers;
    for (size_t i = 0; i < m.variable.size(); ++i) {
        out.push_back(static_cast<uint8_t>(next - i));
        next += 1 + m.variable[i].size();
    }
    if (m.optionalPart)
        out.push_back(m.optional.empty() ? 0 : static_cast<uint8_t>(next - m.variable.size()));
    for (const Bytes& v : m.variable) {
        out.push_back(static_cast<uint8_t>(v.size()));
        out.insert(out.end(), v.begin(), v.end());
    }
    if (m.optionalPart && !m.optional.empty()) {
        for (const Parameter& p : m.optional) {
            out.push_back(p.code);
            out.push_back(static_cast<uint8_t>(p.value.size()));
            out.insert(out.end(), p.value.begin(), p.value.end());
        }
        out.push_back(par::EndOfOptional);
    }
    return out;
}

Bytes packDigits(std::string_view digits)
{
    Bytes out((digits.size() + 1) / 2, 0);
    for (size_t i = 0; i < digits.size(); ++i)
        out[i / 2] |= static_cast<uint8_t>(nibble(digits[i]) << (i % 2 ? 4 : 0));
    return out;
}

Bytes calledPartyNumber(std::string_view digits, uint8_t nai, bool innNotAllowed, uint8_t npi)
{
    return number(digits, nai, cdpnIndicators(innNotAllowed, npi));
}

Bytes callingPartyNumber(std::string_view digits, uint8_t nai, uint8_t presentation,
                         uint8_t screening, uint8_t npi, bool incomplete)
{
    return number(digits, nai, cgpnIndicators(incomplete, npi, presentation, screening));
}

Bytes subsequentNumber(std::string_view digits)
{
    Bytes out{oddEven(digits)};
    const Bytes packed = packDigits(digits);
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

Bytes causeIndicators(uint8_t cause, uint8_t location, Bytes diagnostics, uint8_t coding,
                      int recommendation)
{
    const uint8_t first = static_cast<uint8_t>(((coding & 3) << 5) | (location & 0x0f));
    Bytes out;
    if (recommendation >= 0) {
        out.push_back(first);
        out.push_back(static_cast<uint8_t>(0x80 | (recommendation & 0x7f)));
    } else {
        out.push_back(static_cast<uint8_t>(0x80 | first));
    }
    out.push_back(static_cast<uint8_t>(0x80 | (cause & 0x7f)));
    out.insert(out.end(), diagnostics.begin(), diagnostics.end());
    return out;
}

Bytes rangeAndStatus(uint8_t range, bool withStatus, uint32_t status)
{
    Bytes out{range};
    if (withStatus) {
        const unsigned bits = range + 1u;
        for (unsigned i = 0; i < (bits + 7) / 8; ++i) {
            uint8_t octet = static_cast<uint8_t>(i < 4 ? status >> (8 * i) : 0);
            const unsigned left = bits - 8 * i;
            if (left < 8)
                octet &= static_cast<uint8_t>((1u << left) - 1);
            out.push_back(octet);
        }
    }
    return out;
}

std::vector<NamedFrame> isupCorpus()
{
    std::vector<NamedFrame> out;
    Cycle c;
    addIams(out, c);
    addCauses(out, c);
    addMessageTypes(out, c);
    return out;
}

std::vector<NamedFrame> oracleCorpus()
{
    std::vector<NamedFrame> out = mtpCorpus();
    for (NamedFrame& f : isupCorpus())
        out.push_back(std::move(f));
    return out;
}

Bytes typicalIam(uint16_t cic)
{
    Message m = iamMessage("4930123456", params({8, 29, 61}));
    m.optional.insert(m.optional.begin(),
                      {par::CallingPartyNumber, callingPartyNumber("4940654321")});
    m.cic = cic;
    return msu(Sio{si::ISUP, 2}, RoutingLabel{100, 200, static_cast<uint8_t>(cic & 0x0f)},
               encode(m));
}

std::vector<NamedFrame> benchMix(uint32_t count, uint32_t seed)
{
    // mt19937's sequence is fixed by the standard; the distributions are not, so the
    // draws below take its raw output.
    std::mt19937 rng(seed);
    std::vector<NamedFrame> out;
    out.reserve(count);
    auto digits = [&rng](unsigned n) {
        std::string s;
        for (unsigned i = 0; i < n; ++i)
            s.push_back(static_cast<char>('0' + rng() % 10));
        return s;
    };
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t kind = rng() % 100;
        const uint16_t cic = static_cast<uint16_t>(rng() % 4096);
        const RoutingLabel label{static_cast<uint16_t>(100 + rng() % 8),
                                 static_cast<uint16_t>(200 + rng() % 8),
                                 static_cast<uint8_t>(cic & 0x0f)};
        const Sio sio{si::ISUP, 2};
        Message m;
        m.cic = cic;
        m.optionalPart = true;
        const char* name = "";
        if (kind < 28) {
            name = "FISU";
            out.push_back({name, fisu()});
            continue;
        }
        if (kind < 33) {
            out.push_back({"LSSU", lssu(static_cast<uint8_t>(rng() % 6))});
            continue;
        }
        if (kind < 53) {
            name = "IAM";
            m = iamMessage(digits(8 + rng() % 5),
                           {{par::CallingPartyNumber, callingPartyNumber(digits(10))},
                            {8, sampleValue(8)}, {29, sampleValue(29)}});
            m.cic = cic;
        } else if (kind < 66) {
            name = "ACM";
            m.type = msg::ACM;
            m.fixed = {0x16, 0x14};
            m.optional = params({41});
        } else if (kind < 78) {
            name = "ANM";
            m.type = msg::ANM;
        } else if (kind < 88) {
            name = "REL";
            m.type = msg::REL;
            m.variable = {causeIndicators(rng() % 2 ? 16 : 17, 1)};
        } else if (kind < 97) {
            name = "RLC";
            m.type = msg::RLC;
        } else {
            name = "CPG";
            m.type = msg::CPG;
            m.fixed = {0x01};
        }
        out.push_back({name, msu(sio, label, encode(m))});
    }
    return out;
}

std::vector<Bytes> messageTypeFrames()
{
    std::vector<Bytes> frames;
    for (int type = 0; type < 256; ++type) {
        Message m;
        m.cic = uint16_t(type);
        m.type = uint8_t(type);
        frames.push_back(msu(Sio{si::ISUP, 2, 0}, RoutingLabel{200, 100, 1}, encode(m)));
    }
    return frames;
}

namespace {

[[maybe_unused]] const bool kMixesRegistered = registerMix(
    {"isup", "the ISUP oracle frames: every message type and parameter code, number and "
             "cause cases",
     [](const MixOptions&) { return isupCorpus(); }}) &&
    registerMix({"bench", "seeded traffic (--count, default 100000): a third FISU/LSSU, the "
                          "rest mostly IAM, ACM, ANM, REL and RLC",
                 [](const MixOptions& o) {
                     return benchMix(o.count ? o.count : 100000, o.seed);
                 }});

} // namespace

} // namespace ss7frames::isup
