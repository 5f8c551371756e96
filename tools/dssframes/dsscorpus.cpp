#include "dsscorpus.h"

#include "dssframes.h"

#include <map>
#include <random>
#include <string>

namespace dssframes {

namespace {

std::string num(long v) { return std::to_string(v); }

const Address kUser{0, 0, 0};
const Address kNetwork{0, 1, 0};

// The elements a message of that type carries at least (Q.931 clause 3).
Bytes mandatory(int type)
{
    switch (type) {
    case mt::SETUP: return bearerSpeech() + channelId(1) + calledNumber("123");
    case mt::CALL_PROCEEDING:
    case mt::SETUP_ACK:
    case mt::RESUME_ACK:
    case mt::RETRIEVE_ACK:
        return channelId(2);
    case mt::DISCONNECT:
    case mt::RELEASE_COMPLETE:
    case mt::SUSPEND_REJECT:
    case mt::RESUME_REJECT:
    case mt::HOLD_REJECT:
    case mt::RETRIEVE_REJECT:
    case mt::CONGESTION_CONTROL:
        return cause(16);
    case mt::STATUS: return cause(30) + callState(10);
    case mt::RESTART:
    case mt::RESTART_ACK:
        return restartIndicator(7);
    case mt::NOTIFY: return ie(0x27, {0x80});
    case mt::FACILITY:
    case mt::REGISTER:
        return facility({0xA1, 0x03, 0x02, 0x01, 0x01});
    case mt::USER_INFORMATION: return ie(0x7E, {0x04, 'h', 'i'});
    case mt::PROGRESS: return progress(8);
    default: return {};
    }
}

NamedFrame frame(std::string name, Bytes bytes) { return {std::move(name), std::move(bytes)}; }

NamedFrame l3(const std::string& what, const Address& a, const CallRef& cr, int type,
              const Bytes& elements)
{
    return frame(what + " sapi=" + num(a.sapi) + " cr=" + num(a.cr) + " tei=" + num(a.tei) +
                     " ref_len=" + num(cr.length) + " ref_flag=" + num(cr.flag) +
                     " ref=" + num(cr.value) + " type=" + num(type),
                 iFrame(a, 0, 0, 0, q931(cr, type, elements)));
}

std::vector<NamedFrame> lapdMix(const MixOptions&)
{
    std::vector<NamedFrame> out;
    for (int cr = 0; cr <= 1; ++cr) {
        const Address a{0, cr, 7};
        const std::string at = " sapi=0 cr=" + num(cr) + " tei=7";
        out.push_back(frame("I" + at, iFrame(a, 5, 9, 1, q931({1, 0, 1}, mt::STATUS_ENQUIRY, {}))));
        for (SType s : {SType::RR, SType::RNR, SType::REJ})
            out.push_back(frame(std::string(name(s)) + at, sFrame(a, s, 3, cr)));
        for (UType u : {UType::SABME, UType::DM, UType::DISC, UType::UA})
            out.push_back(frame(std::string(name(u)) + at, uFrame(a, u, 1)));
        out.push_back(frame("UI" + at, uFrame(a, UType::UI, 0, q931({0, 0, 0}, mt::FACILITY, {}))));
        out.push_back(frame("FRMR" + at, uFrame(a, UType::FRMR, 1, frmrInfo(0x0A0B, 4, 5, 1, 1))));
        out.push_back(frame("XID" + at, uFrame(a, UType::XID, 1, {0x82, 0x80, 0x00})));
    }
    for (int m = 1; m <= 7; ++m)
        out.push_back(frame("UI sapi=63 tei=127 tei_msg=" + num(m) + " ri=" + num(1000 + m) + " ai=" + num(64 + m),
                            uFrame({63, m % 2, 127}, UType::UI, 0, teiManagement(1000 + m, m, 64 + m))));
    return out;
}

std::vector<NamedFrame> messages(const std::vector<int>& types)
{
    std::vector<NamedFrame> out;
    uint32_t ref = 1;
    for (int type : types) {
        const bool global = type == mt::RESTART || type == mt::RESTART_ACK;
        const CallRef cr = global ? CallRef{1, 0, 0} : CallRef{1, int(ref % 2), ref};
        out.push_back(l3("message", (ref % 2) ? kNetwork : kUser, cr, type, mandatory(type)));
        ++ref;
    }
    return out;
}

std::vector<NamedFrame> q931Mix(const MixOptions&)
{
    std::vector<NamedFrame> out = messages(dss1MessageTypes());
    // Call references
    for (int flag = 0; flag <= 1; ++flag) {
        out.push_back(l3("ref", kUser, {0, 0, 0}, mt::FACILITY, facility({0xA1, 0x00})));
        out.push_back(l3("ref", kUser, {1, flag, 0x55}, mt::CONNECT, {}));
        out.push_back(l3("ref", kNetwork, {2, flag, 0x1234}, mt::CONNECT, {}));
    }
    // Numbers
    out.push_back(l3("cgpn_3a cgpn=5551234 cdpn=0301", kUser, {1, 0, 20}, mt::SETUP,
                     bearerSpeech() + channelId(3) + callingNumber("5551234", true, 2, 1, 1, 3) +
                         calledNumber("0301", 4)));
    out.push_back(l3("cgpn cgpn=777 cdpn=12*#", kUser, {1, 0, 21}, mt::SETUP,
                     bearerSpeech() + channelId(4) + callingNumber("777", false) + calledNumber("12*#")));
    // Causes
    out.push_back(l3("cause cv=17", kNetwork, {1, 1, 22}, mt::DISCONNECT, cause(17, 2)));
    out.push_back(l3("cause_3a cv=31", kNetwork, {1, 1, 23}, mt::DISCONNECT, cause(31, 3, true)));
    out.push_back(l3("cause_diag cv=1", kNetwork, {1, 1, 24}, mt::RELEASE_COMPLETE,
                     cause(1, 4, false, {0x80, 0x81})));
    // Channel identification
    out.push_back(l3("chan nm=0 channel=17", kNetwork, {1, 1, 25}, mt::CALL_PROCEEDING, channelId(17)));
    out.push_back(l3("chan nm=1", kNetwork, {1, 1, 26}, mt::CALL_PROCEEDING, channelId(3, true)));
    out.push_back(l3("chan_if nm=0 channel=9", kNetwork, {1, 1, 27}, mt::CALL_PROCEEDING, channelId(9, false, 1)));
    // Single-octet elements and shifts
    out.push_back(l3("single", kUser, {1, 0, 28}, mt::SETUP,
                     sendingComplete() + repeatIndicator(2) + bearerSpeech() + bearerSpeech() +
                         channelId(1) + calledNumber("5")));
    out.push_back(l3("single", kUser, {1, 0, 29}, mt::CONGESTION_CONTROL, congestionLevel(15) + cause(16)));
    out.push_back(l3("single", kUser, {1, 0, 30}, mt::USER_INFORMATION, moreData() + ie(0x7E, {0x04, 'x'})));
    out.push_back(l3("shift", kUser, {1, 0, 31}, mt::INFORMATION,
                     display("abc") + shift(6, true) + ie(0x70, {0x81, '9'})));
    out.push_back(l3("shift", kUser, {1, 0, 32}, mt::INFORMATION,
                     shift(5, false) + ie(0x6C, {0x81, '1'}) + calledNumber("42")));
    return out;
}

std::vector<NamedFrame> edss1Mix(const MixOptions&) { return messages(edss1MessageTypes()); }

std::vector<NamedFrame> faultsMix(const MixOptions&)
{
    return {l3("fault unknown_element", kUser, {1, 0, 40}, mt::CONNECT, ie(0x7A, {0x01})),
            l3("fault wrong_length", kUser, {1, 0, 41}, mt::STATUS, cause(16) + ie(0x14, {0x0A, 0x01})),
            l3("fault unknown_type", kUser, {1, 0, 42}, 0x7C, {}),
            frame("fault pd=9", iFrame(kUser, 0, 0, 0, q931({1, 0, 43}, mt::SETUP, bearerSpeech(), 9)))};
}

// RSL message types of 48.058 clause 9.2 by message group.
struct RslType {
    int type;
    int group;
};

const std::vector<RslType>& rslTypes()
{
    static const std::vector<RslType> types = [] {
        std::vector<RslType> t;
        for (int i = 1; i <= 11; ++i)
            t.push_back({i, 1});
        for (int i : {17, 18, 19, 20, 21, 22, 23, 26, 29, 30, 31})
            t.push_back({i, 6});
        for (int i : {25, 27, 28})
            t.push_back({i, 8});
        for (int i = 33; i <= 63; ++i)
            t.push_back({i, 4});
        t.push_back({65, 22});
        return t;
    }();
    return types;
}

// An RSL element with contents of its 48.058 clause 9.3 size: TV elements by their fixed
// length, L3 information with a 16-bit length, the others TLV.
Bytes rslElement(int id)
{
    switch (id) {
    case 0x01: return rslChannelNumber(1, 2);
    case 0x02: return rslTv(0x02, {0x00});
    case 0x06: return rslTlv(0x06, {0x00, 0x01, 0x08, 0x01});
    case 0x0B: return Bytes{0x0B, 0x00, 0x03, 0x05, 0x04, 0x0D};
    case 0x0C: return rslTlv(0x0C, {0xF4, 0x01, 0x02, 0x03, 0x04});
    case 0x08: case 0x0A: case 0x0F: case 0x17: return rslTv(id, {0x00, 0x00});
    case 0x13: return rslTv(id, {0x12, 0x00, 0x00});
    case 0x24: return rslTv(id, Bytes(23, 0x00));
    case 0x03: case 0x04: case 0x09: case 0x0D: case 0x0E: case 0x11: case 0x14: case 0x18:
    case 0x1B: case 0x1C: case 0x1E: case 0x25: case 0x28: case 0x29: case 0x2D: case 0x2E:
    case 0x33: case 0x35: case 0x37: case 0x3A: case 0x3B:
        return rslTv(id, {0x00});
    case 0x19: return rslTlv(id, {0x00, 0x00, 0x00});
    default: return rslTlv(id, {0x01});
    }
}

// The elements each RSL message type carries at least (48.058 clause 8); the
// pre-processing parameters and measurements are left out, tshark lists them under no
// element identifier.
const std::vector<int>& rslMandatory(int type)
{
    static const std::vector<int> none;
    static const std::map<int, std::vector<int>> table = {
        {1, {1, 2, 11}}, {2, {1, 2, 11}}, {3, {1, 2, 22}}, {4, {1, 2}}, {5, {1, 2}}, {6, {1, 2}},
        {7, {1, 2, 20}}, {8, {1, 2}}, {9, {1, 2}}, {10, {1, 2, 11}}, {11, {1, 2, 11}},
        {17, {1, 30}}, {18, {1, 15}}, {19, {1, 19, 17}}, {20, {1, 43}}, {21, {1, 14, 12}},
        {22, {1, 43}}, {23, {1, 36}}, {25, {21}}, {26, {30}}, {27, {26}}, {28, {26}},
        {29, {1, 41, 42}}, {30, {1, 45}}, {31, {1, 50}},
        {33, {1, 3, 6}}, {34, {1, 8}}, {35, {1, 26}}, {36, {1, 26}}, {37, {1}}, {38, {1, 7, 2, 11}},
        {39, {1}}, {40, {1, 27, 25, 4}}, {41, {1, 6}}, {42, {1}}, {43, {1, 26}}, {44, {1}},
        {45, {1, 4, 24}}, {46, {1}}, {47, {1, 13}}, {48, {1, 4}}, {49, {1}}, {50, {1}},
        {51, {1}}, {52, {1, 30}}, {53, {1}}, {54, {1}}, {55, {1, 57}}, {56, {1, 58}}, {57, {1}},
        {58, {1, 54}}, {59, {1}}, {60, {1, 26}}, {61, {1, 54}}, {62, {1, 59}}, {63, {1, 55}},
        {65, {60}},
    };
    const auto it = table.find(type);
    return it == table.end() ? none : it->second;
}

std::vector<NamedFrame> abisMix(const MixOptions&)
{
    std::vector<NamedFrame> out;
    for (const RslType& t : rslTypes()) {
        Bytes elements;
        for (int id : rslMandatory(t.type))
            elements = elements + rslElement(id);
        out.push_back(frame("rsl group=" + num(t.group) + " type=" + num(t.type),
                            iFrame({0, 0, 1}, 0, 0, 0, rsl(t.group, 0, t.type, elements))));
    }
    out.push_back(frame("rsl group=1 tbit=1 type=1",
                        iFrame({0, 0, 1}, 0, 0, 0, rsl(1, 1, 1, rslChannelNumber(1, 2) + rslTv(0x02, {0x00}) +
                                                              Bytes{0x0B, 0x00, 0x03, 0x05, 0x04, 0x0D}))));
    struct Oml {
        int type, objectClass, bts, trx, ts;
        Bytes attributes;
    };
    const Oml oml_[] = {{0x41, 1, 0, 0xFF, 0xFF, {0x04, 0x02}},
                        {0x44, 2, 0, 0, 0xFF, {0x2E, 0x00}},
                        {0x47, 3, 0, 0, 3, {0x0D, 0x08}},
                        {0x61, 4, 0, 0, 0xFF, {0x25, 0x01}},
                        {0x84, 0, 0xFF, 0xFF, 0xFF, {}},
                        {0x87, 0xFF, 0xFF, 0xFF, 0xFF, {}}};
    int seq = 0;
    for (const Oml& o : oml_)
        out.push_back(frame("oml mdisc=128 type=" + num(o.type) + " class=" + num(o.objectClass),
                            iFrame({62, 0, 1}, 0, 0, 0,
                                   oml(0x80, 0x80, seq++, omlFormatted(o.type, o.objectClass, o.bts, o.trx, o.ts,
                                                                       o.attributes)))));
    return out;
}

std::vector<NamedFrame> benchMix(const MixOptions& options)
{
    const uint32_t count = options.count ? options.count : 100000;
    std::mt19937 rnd(options.seed);
    std::vector<NamedFrame> out;
    out.reserve(count);
    const int call[] = {mt::SETUP, mt::CALL_PROCEEDING, mt::ALERTING, mt::CONNECT, mt::CONNECT_ACK,
                        mt::DISCONNECT, mt::RELEASE, mt::RELEASE_COMPLETE};
    int step = 0;
    uint32_t ref = 1;
    while (out.size() < count) {
        if (rnd() % 3 == 0) {
            const SType s = (rnd() % 2) ? SType::RR : SType::RNR;
            out.push_back(frame(name(s), sFrame({0, int(rnd() % 2), 0}, s, int(rnd() % 128), 1)));
            continue;
        }
        const int type = call[step];
        const bool fromUser = type == mt::SETUP || type == mt::CONNECT_ACK || type == mt::RELEASE;
        const CallRef cr{2, fromUser ? 0 : 1, ref};
        Bytes elements;
        if (type == mt::SETUP) {
            const std::string called = std::to_string(1000000 + rnd() % 9000000);
            elements = sendingComplete() + bearerSpeech() + channelId(int(1 + ref % 30)) +
                       callingNumber("5551234", true) + calledNumber(called);
        } else if (type == mt::CALL_PROCEEDING) {
            elements = channelId(int(1 + ref % 30));
        } else if (type == mt::DISCONNECT) {
            elements = cause(16);
        }
        out.push_back(frame("call", iFrame(fromUser ? kUser : kNetwork, 0, 0, 0, q931(cr, type, elements))));
        if (++step == int(std::size(call))) {
            step = 0;
            ref = ref % 32767 + 1;
        }
    }
    return out;
}

} // namespace

const std::vector<int>& dss1MessageTypes()
{
    static const std::vector<int> types = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 13, 15, 32, 33, 34,
                                           36, 37, 38, 40, 45, 46, 48, 49, 51, 55, 64, 69, 70, 72, 77,
                                           78, 90, 96, 98, 100, 106, 110, 114, 117, 121, 123, 125};
    return types;
}

const std::vector<int>& edss1MessageTypes()
{
    static const std::vector<int> types = {1, 2, 3, 5, 7, 13, 15, 33, 34, 36, 37, 38, 40, 45, 46,
                                           48, 49, 51, 55, 69, 70, 77, 78, 90, 98, 100, 110, 117, 123, 125};
    return types;
}

const std::vector<Mix>& mixes()
{
    static const std::vector<Mix> all = {
        {"lapd", "every LAPD frame type with both C/R values and TEI management 1-7", lapdMix},
        {"q931", "every DSS1 message type, call references, numbers, causes, channels, shifts", q931Mix},
        {"edss1", "the message types EN 300 403-1 shares with Q.931", edss1Mix},
        {"faults", "an unknown element, a wrong element length, an unknown type, PD 9", faultsMix},
        {"abis", "every standard RSL message type and formatted OML messages (SAPI 62)", abisMix},
        {"bench", "seeded traffic (--count, default 100000): a third RR/RNR, the rest calls", benchMix},
    };
    return all;
}

const Mix* findMix(std::string_view name)
{
    for (const Mix& m : mixes())
        if (m.name == name)
            return &m;
    return nullptr;
}

} // namespace dssframes
