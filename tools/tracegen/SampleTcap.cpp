// Link 1: SCCP UDT with global-title addressing carrying TCAP dialogues: MAP between a
// VLR/MSC and the HLR, CAP between the MSC's service switching function and an SCP.
#include "SampleTypes.h"

#include <algorithm>

namespace tg {

namespace {

constexpr std::uint8_t kLink = 1;
constexpr unsigned kPcMsc = 3003;
constexpr unsigned kPcStp = 4004;
constexpr unsigned kSioSccp = 0x83;
constexpr unsigned kSsnHlr = 6;
constexpr unsigned kSsnVlr = 7;
constexpr unsigned kSsnMsc = 8;
constexpr unsigned kSsnCap = 146;

const char* const kGtMsc = "4917010000";
const char* const kGtHlr = "4917010900";
const char* const kGtScp = "4917010500";
const char* const kGtSmsc = "4917010300";

struct Party {
    const char* gt;
    unsigned ssn;
};

struct Event {
    std::uint64_t t;
    int dir;
    bool msu;
    Bytes payload;
    SampleFrame fields;
};

// Called or calling party address: GT with translation type, plan and nature, plus SSN.
Octets sccpAddress(const Party& p)
{
    const std::string digits = p.gt;
    Octets a;
    a.u8(0x12)                                  // route on GT, GTI 4, SSN present
        .u8(p.ssn)
        .u8(0x00)                               // translation type
        .u8(digits.size() % 2 ? 0x11 : 0x12)    // E.164, odd or even
        .u8(0x04)                               // international number
        .bcd(digits, 0);
    return a;
}

Octets udt(const Party& called, const Party& calling, const Octets& data)
{
    const Octets cd = sccpAddress(called);
    const Octets cg = sccpAddress(calling);
    Octets o;
    o.u8(0x09).u8(0x80); // UDT, class 0 with return on error
    o.u8(3).u8(unsigned(3 + cd.size())).u8(unsigned(3 + cd.size() + cg.size()));
    o.u8(unsigned(cd.size())).add(cd);
    o.u8(unsigned(cg.size())).add(cg);
    o.u8(unsigned(data.size())).add(data);
    return o;
}

Octets oid(std::initializer_list<std::uint8_t> arcs)
{
    return ber(0x06, Octets(arcs));
}

// The dialogue portion: AARQ on a Begin, AARE (accepted) on the first answer.
Octets dialogue(const Octets& acn, bool request)
{
    Octets pdu;
    pdu.add(ber(0x80, Octets{0x07, 0x80})); // protocol version 1
    pdu.add(ber(0xa1, acn));
    if (!request) {
        pdu.add(ber(0xa2, berInt(0x02, 0)));                    // accepted
        pdu.add(ber(0xa3, ber(0xa1, berInt(0x02, 0))));         // dialogue-service-user: null
    }
    Octets ext;
    ext.add(oid({0x00, 0x11, 0x86, 0x05, 0x01, 0x01, 0x01})); // structured dialogue
    ext.add(ber(0xa0, ber(request ? 0x60 : 0x61, pdu)));
    return ber(0x6b, ber(0x28, ext));
}

Octets invoke(unsigned id, unsigned op, const Octets* arg)
{
    Octets c;
    c.add(berInt(0x02, id)).add(berInt(0x02, op));
    if (arg)
        c.add(*arg);
    return ber(0xa1, c);
}

Octets resultLast(unsigned id, unsigned op, const Octets* res)
{
    Octets c;
    c.add(berInt(0x02, id));
    if (res) {
        Octets seq;
        seq.add(berInt(0x02, op)).add(*res);
        c.add(ber(0x30, seq));
    }
    return ber(0xa2, c);
}

Octets tid(unsigned tag, std::uint32_t id)
{
    Octets v;
    v.u8(id >> 24).u8(id >> 16).u8(id >> 8).u8(id);
    return ber(tag, v);
}

Octets address(const std::string& digits)
{
    Octets o;
    o.u8(0x91).bcd(digits, 0xf); // international, E.164
    return o;
}

Octets tbcd(const std::string& digits)
{
    Octets o;
    o.bcd(digits, 0xf);
    return o;
}

// GSM 7-bit default alphabet, packed.
Octets packed7(const std::string& text)
{
    Octets o;
    unsigned acc = 0;
    int bits = 0;
    for (char ch : text) {
        acc |= unsigned(ch & 0x7f) << bits;
        bits += 7;
        while (bits >= 8) {
            o.u8(acc & 0xff);
            acc >>= 8;
            bits -= 8;
        }
    }
    if (bits > 0)
        o.u8(acc & 0xff);
    return o;
}

class TcapSource {
public:
    TcapSource(Random& rnd, std::vector<Event>& out) : m_rnd(rnd), m_out(out) {}

    void send(std::uint64_t t, int dir, const Party& called, const Party& calling,
              const Octets& tcap, const std::string& family, const std::string& message,
              const std::string& info, const std::string& cause = {})
    {
        Octets p;
        const unsigned opc = dir == 0 ? kPcMsc : kPcStp;
        const unsigned dpc = dir == 0 ? kPcStp : kPcMsc;
        p.u8(kSioSccp).add(routingLabel(dpc, opc, m_rnd.range(0, 15)));
        p.add(udt(called, calling, tcap));
        SampleFrame f;
        f.protocol = "TCAP/" + family;
        f.message = message;
        f.info = info;
        f.opc = std::to_string(opc);
        f.dpc = std::to_string(dpc);
        f.cgpn = calling.gt;
        f.cdpn = called.gt;
        f.cause = cause;
        m_out.push_back({t, dir, true, p.bytes(), f});
    }

    std::string imsi() { return "262019" + m_rnd.digits(9); }
    std::uint32_t newTid() { return std::uint32_t(m_rnd.next()); }

    // Begin with an invoke and a dialogue request; End with the accepted dialogue and
    // the result.
    void mapDialogue(std::uint64_t t, const Party& origin, const Party& target, std::uint8_t acId,
                     unsigned op, const char* name, const Octets& arg, const Octets* res)
    {
        const Octets acn = oid({0x04, 0x00, 0x00, 0x01, 0x00, acId, 0x03});
        const std::uint32_t otid = newTid();
        Octets begin;
        begin.add(tid(0x48, otid)).add(dialogue(acn, true));
        begin.add(ber(0x6c, invoke(1, op, &arg)));
        send(t, 0, target, origin, ber(0x62, begin), "MAP", "Begin", name);
        Octets end;
        end.add(tid(0x49, otid)).add(dialogue(acn, false));
        end.add(ber(0x6c, resultLast(1, op, res)));
        send(t + m_rnd.range(20, 120) * 1000, 1, origin, target, ber(0x64, end), "MAP", "End", name);
    }

    void updateLocation(std::uint64_t t)
    {
        Octets arg;
        arg.add(ber(0x04, tbcd(imsi())));
        arg.add(ber(0x81, address(std::string(kGtMsc) + "1")));
        arg.add(ber(0x04, address(std::string(kGtMsc) + "2")));
        const Octets res = ber(0x30, ber(0x04, address(kGtHlr)));
        mapDialogue(t, {kGtMsc, kSsnVlr}, {kGtHlr, kSsnHlr}, 1, 2, "updateLocation",
                    ber(0x30, arg), &res);
    }

    void sendAuthenticationInfo(std::uint64_t t)
    {
        Octets arg;
        arg.add(ber(0x80, tbcd(imsi()))).add(berInt(0x02, 1));
        Octets triplet;
        Octets rand;
        for (int i = 0; i < 16; ++i)
            rand.u8(m_rnd.range(0, 255));
        triplet.add(ber(0x04, rand));
        triplet.add(ber(0x04, Octets{0x1c, 0x2d, 0x3e, 0x4f}));
        triplet.add(ber(0x04, Octets{1, 2, 3, 4, 5, 6, 7, 8}));
        const Octets res = ber(0xa3, ber(0xa0, ber(0x30, triplet)));
        mapDialogue(t, {kGtMsc, kSsnVlr}, {kGtHlr, kSsnHlr}, 14, 56, "sendAuthenticationInfo",
                    ber(0x30, arg), &res);
    }

    void sendRoutingInfo(std::uint64_t t)
    {
        Octets arg;
        arg.add(ber(0x80, address("49171" + m_rnd.digits(7))));
        arg.add(berInt(0x83, 0)); // interrogation type: basic call
        arg.add(ber(0x86, address(kGtMsc)));
        Octets info;
        info.add(ber(0x89, tbcd(imsi())));
        info.add(ber(0x04, address("4917099" + m_rnd.digits(5)))); // roaming number
        const Octets res = ber(0xa3, info);
        mapDialogue(t, {kGtMsc, kSsnMsc}, {kGtHlr, kSsnHlr}, 5, 22, "sendRoutingInfo",
                    ber(0x30, arg), &res);
    }

    void mtForwardSm(std::uint64_t t)
    {
        Octets tpdu;
        tpdu.u8(0x04);                                        // SMS-DELIVER, no more messages
        const std::string oa = "49172" + m_rnd.digits(6);
        tpdu.u8(unsigned(oa.size())).u8(0x91).bcd(oa, 0xf); // originating address
        tpdu.u8(0x00).u8(0x00);                               // PID, DCS (7-bit default)
        tpdu.add(Octets{0x42, 0x60, 0x01, 0x21, 0x43, 0x65, 0x00}); // 2024-06-10 12:34:56
        const std::string text = "See you at eight";
        tpdu.u8(unsigned(text.size())).add(packed7(text));
        Octets arg;
        arg.add(ber(0x80, tbcd(imsi())));
        arg.add(ber(0x84, address(kGtSmsc)));
        arg.add(ber(0x04, tpdu));
        // The result names its operation: an empty MT-ForwardSM-Res.
        const Octets res = ber(0x30, Octets{});
        mapDialogue(t, {kGtSmsc, kSsnMsc}, {kGtMsc, kSsnMsc}, 25, 44, "mt-ForwardSM",
                    ber(0x30, arg), &res);
    }

    // initialDP, requestReportBCSMEvent and continue, eventReportBCSM, releaseCall.
    void camelCall(std::uint64_t t)
    {
        const Party ssf{kGtMsc, kSsnCap};
        const Party scf{kGtScp, kSsnCap};
        const Octets acn = oid({0x04, 0x00, 0x00, 0x01, 0x00, 0x32, 0x01}); // CAP v2 SSF to SCF
        const std::uint32_t ssfTid = newTid();
        const std::uint32_t scfTid = newTid();
        const std::string calling = "49171" + m_rnd.digits(7);
        const std::string called = "4930" + m_rnd.digits(7);

        Octets idp;
        idp.add(berInt(0x80, 100)); // service key
        Octets cgpn;
        cgpn.u8((calling.size() % 2 ? 0x80 : 0x00) | 0x04).u8(0x13).bcd(calling, 0);
        idp.add(ber(0x83, cgpn));
        idp.add(berInt(0x85, 0x0a)); // calling party's category: ordinary
        idp.add(berInt(0x9c, 2));    // event type: collectedInfo
        idp.add(berTag2(0x9f, 0x32, tbcd(imsi())));
        idp.add(berTag2(0x9f, 0x37, address(kGtMsc)));
        Octets bcd;
        bcd.u8(0x91).bcd(called, 0xf);
        idp.add(berTag2(0x9f, 0x38, bcd));
        const Octets idpArg = ber(0x30, idp);
        Octets begin;
        begin.add(tid(0x48, ssfTid)).add(dialogue(acn, true)).add(ber(0x6c, invoke(1, 0, &idpArg)));
        send(t, 0, scf, ssf, ber(0x62, begin), "CAP", "Begin", "initialDP");

        auto event = [](unsigned type, unsigned leg) {
            Octets e;
            e.add(berInt(0x80, type)).add(berInt(0x81, 0)).add(ber(0xa2, berInt(0x81, leg)));
            return ber(0x30, e);
        };
        Octets events;
        events.add(event(7, 2)).add(event(9, 1)).add(event(9, 2)); // oAnswer, oDisconnect
        const Octets rrbe = ber(0x30, ber(0xa0, events));
        Octets comps;
        comps.add(invoke(1, 23, &rrbe)).add(invoke(2, 31, nullptr));
        Octets cont;
        cont.add(tid(0x48, scfTid)).add(tid(0x49, ssfTid)).add(dialogue(acn, false));
        cont.add(ber(0x6c, comps));
        std::uint64_t at = t + m_rnd.range(30, 90) * 1000;
        send(at, 1, ssf, scf, ber(0x65, cont), "CAP", "Continue", "requestReportBCSMEvent,continue");

        Octets erb;
        erb.add(berInt(0x80, 9)).add(ber(0xa3, berInt(0x81, 2))).add(ber(0xa4, berInt(0x80, 0)));
        const Octets erbArg = ber(0x30, erb);
        Octets cont2;
        cont2.add(tid(0x48, ssfTid)).add(tid(0x49, scfTid)).add(ber(0x6c, invoke(2, 24, &erbArg)));
        at += m_rnd.range(10, 90) * 1000000ull;
        send(at, 0, scf, ssf, ber(0x65, cont2), "CAP", "Continue", "eventReportBCSM");

        const Octets cause = ber(0x04, Octets{0x80, 0x90}); // normal call clearing
        Octets end;
        end.add(tid(0x49, ssfTid)).add(ber(0x6c, invoke(3, 22, &cause)));
        send(at + m_rnd.range(20, 60) * 1000, 1, ssf, scf, ber(0x64, end), "CAP", "End",
             "releaseCall", "16");
    }

    void fisu(std::uint64_t t, int dir)
    {
        SampleFrame f;
        f.protocol = "MTP2";
        f.message = "FISU";
        m_out.push_back({t, dir, false, {}, f});
    }

private:
    Random& m_rnd;
    std::vector<Event>& m_out;
};

} // namespace

void addTcapTraffic(SampleFrames& out, Random& rnd, std::uint64_t durationUs)
{
    std::vector<Event> events;
    TcapSource src(rnd, events);
    for (std::uint64_t t = 1500000; t < durationUs; t += rnd.range(2800, 5600) * 1000ull) {
        switch (rnd.range(0, 5)) {
        case 0: src.updateLocation(t); break;
        case 1: src.sendAuthenticationInfo(t); break;
        case 2: src.sendRoutingInfo(t); break;
        case 3: src.mtForwardSm(t); break;
        default: src.camelCall(t); break;
        }
    }
    for (std::uint64_t t = 2000000; t < durationUs; t += rnd.range(8000, 12000) * 1000ull)
        src.fisu(t, int(rnd.range(0, 1)));
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.t < b.t; });
    Mtp2State mtp2;
    for (Event& e : events) {
        SampleFrame f = std::move(e.fields);
        f.timeUs = e.t;
        f.link = kLink;
        f.frame = mtp2.unit(e.dir, e.payload, e.msu);
        out.push_back(std::move(f));
    }
}

} // namespace tg
