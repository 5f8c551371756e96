// Link 0: MTP2 signal units carrying MTP3 network management, link tests and ISUP calls
// between two exchanges.
#include "SampleTypes.h"

#include <algorithm>

namespace tg {

namespace {

constexpr std::uint8_t kLink = 0;
constexpr unsigned kPcA = 1001; // originating exchange
constexpr unsigned kPcB = 2002;
constexpr unsigned kSioSnm = 0x80; // national network, SI 0
constexpr unsigned kSioSnt = 0x81;
constexpr unsigned kSioIsup = 0x85;
constexpr unsigned kCircuits = 40; // 41..60 are reset as a group

enum class Isup : unsigned {
    IAM = 0x01, ACM = 0x06, ANM = 0x09, REL = 0x0c, RLC = 0x10, GRS = 0x17, GRA = 0x29, CPG = 0x2c,
};

// A layer-3 event before MTP2 framing; dir 0 is A to B.
struct Event {
    std::uint64_t t;
    int dir;
    enum Kind { Fisu, Lssu, Msu } kind;
    Bytes payload; // SIO onwards, or the status field of an LSSU
    SampleFrame fields;
};

unsigned opcOf(int dir) { return dir == 0 ? kPcA : kPcB; }
unsigned dpcOf(int dir) { return dir == 0 ? kPcB : kPcA; }

SampleFrame mtp3Fields(int dir, const std::string& protocol, const std::string& message)
{
    SampleFrame f;
    f.protocol = protocol;
    f.message = message;
    f.opc = std::to_string(opcOf(dir));
    f.dpc = std::to_string(dpcOf(dir));
    return f;
}

// CdPN or CgPN: odd/even and nature of address, then plan, then BCD digits.
Octets isupNumber(const std::string& digits, unsigned secondOctet)
{
    Octets o;
    o.u8((digits.size() % 2 ? 0x80 : 0x00) | 0x03).u8(secondOctet).bcd(digits, 0);
    return o;
}

Octets causeValue(unsigned cause)
{
    // Coding ITU, location public network serving the local user.
    return Octets{0x82, std::uint8_t(0x80 | cause)};
}

class IsupSource {
public:
    IsupSource(Random& rnd, std::vector<Event>& out) : m_rnd(rnd), m_out(out) {}

    void msu(std::uint64_t t, int dir, unsigned sio, unsigned sls, const Octets& body,
             SampleFrame fields)
    {
        Octets p;
        p.u8(sio).add(routingLabel(dpcOf(dir), opcOf(dir), sls)).add(body);
        m_out.push_back({t, dir, Event::Msu, p.bytes(), std::move(fields)});
    }

    void isup(std::uint64_t t, int dir, unsigned cic, Isup type, const Octets& params,
              SampleFrame fields)
    {
        Octets body;
        body.u16le(cic).u8(unsigned(type)).add(params);
        fields.ref = std::to_string(cic);
        msu(t, dir, kSioIsup, cic & 0xf, body, std::move(fields));
    }

    void fisu(std::uint64_t t, int dir)
    {
        SampleFrame f;
        f.protocol = "MTP2";
        f.message = "FISU";
        m_out.push_back({t, dir, Event::Fisu, {}, f});
    }

    void lssu(std::uint64_t t, int dir, unsigned status, const char* name)
    {
        SampleFrame f;
        f.protocol = "MTP2";
        f.message = "LSSU";
        f.info = name;
        m_out.push_back({t, dir, Event::Lssu, {std::uint8_t(status)}, f});
    }

    void linkTest(std::uint64_t t)
    {
        const Octets pattern{0x5a, 0xa5, 0x0f, 0xf0};
        Octets sltm;
        sltm.u8(0x11).u8(unsigned(pattern.size())).add(pattern);
        SampleFrame f = mtp3Fields(0, "MTP3", "SLTM");
        f.info = "SLTM";
        msu(t, 0, kSioSnt, 0, sltm, f);
        Octets slta;
        slta.u8(0x21).u8(unsigned(pattern.size())).add(pattern);
        f = mtp3Fields(1, "MTP3", "SLTA");
        f.info = "SLTA";
        msu(t + 12000, 1, kSioSnt, 0, slta, f);
    }

    // A link realignment: status units, a link test and traffic restart.
    void realign(std::uint64_t t)
    {
        lssu(t, 0, 3, "SIOS");
        lssu(t + 1000, 1, 3, "SIOS");
        lssu(t + 500000, 0, 0, "SIO");
        lssu(t + 501000, 1, 0, "SIO");
        lssu(t + 600000, 0, 1, "SIN");
        lssu(t + 601000, 1, 1, "SIN");
        fisu(t + 2600000, 0);
        fisu(t + 2601000, 1);
        linkTest(t + 2700000);
        for (int dir = 0; dir < 2; ++dir) {
            SampleFrame f = mtp3Fields(dir, "MTP3", "TRA");
            f.info = "TRA";
            msu(t + 2800000 + dir * 5000, dir, kSioSnm, 0, Octets{0x17}, f);
        }
    }

    void groupReset(std::uint64_t t, unsigned firstCic)
    {
        const unsigned range = 19; // 20 circuits
        SampleFrame f = mtp3Fields(0, "ISUP", "GRS");
        f.info = "range " + std::to_string(range);
        isup(t, 0, firstCic, Isup::GRS, Octets{0x01, 0x01, std::uint8_t(range)}, f);
        f = mtp3Fields(1, "ISUP", "GRA");
        f.info = "range " + std::to_string(range);
        Octets gra{0x01, 0x04, std::uint8_t(range), 0, 0, 0}; // none blocked
        isup(t + 150000, 1, firstCic, Isup::GRA, gra, f);
    }

    // One call from A; returns when the circuit is free again.
    std::uint64_t call(std::uint64_t t, unsigned cic, bool truncate)
    {
        const std::string cgpn = "2125" + m_rnd.digits(m_rnd.range(0, 1) ? 5 : 6);
        const std::string cdpn = "3131" + m_rnd.digits(m_rnd.range(0, 1) ? 5 : 6);
        Octets iam;
        iam.u8(0x00)              // nature of connection: no satellite, no continuity check
            .u8(0x20).u8(0x01)    // forward call indicators: ISUP all the way, ISDN access
            .u8(0x0a)             // calling party's category: ordinary subscriber
            .u8(m_rnd.range(0, 3) ? 0x00 : 0x03); // TMR: speech or 3.1 kHz audio
        const Octets cd = isupNumber(cdpn, 0x10);
        const Octets cg = isupNumber(cgpn, 0x11);
        iam.u8(2).u8(unsigned(2 + cd.size()));
        iam.u8(unsigned(cd.size())).add(cd);
        iam.u8(0x0a).u8(unsigned(cg.size())).add(cg).u8(0x00);
        SampleFrame f = mtp3Fields(0, "ISUP", "IAM");
        f.cgpn = cgpn;
        f.cdpn = cdpn;
        if (truncate) {
            // Cut inside the called party number, as a damaged capture leaves it.
            iam.bytes().resize(iam.size() - cg.size() - 4);
            f.info = "truncated";
            f.cgpn.clear();
            f.cdpn.clear();
            f.fault = true;
            isup(t, 0, cic, Isup::IAM, iam, f);
            return t + 1000000;
        }
        isup(t, 0, cic, Isup::IAM, iam, f);

        const unsigned outcome = m_rnd.range(0, 99);
        std::uint64_t at = t + m_rnd.range(150, 400) * 1000;
        if (outcome < 15) { // busy
            return release(at, 1, cic, 17);
        }
        isup(at, 1, cic, Isup::ACM, Octets{0x16, 0x14, 0x00}, mtp3Fields(1, "ISUP", "ACM"));
        at += m_rnd.range(300, 1500) * 1000;
        SampleFrame cpg = mtp3Fields(1, "ISUP", "CPG");
        cpg.info = "alerting";
        isup(at, 1, cic, Isup::CPG, Octets{0x01, 0x00}, cpg);
        if (outcome < 25) { // no answer
            at += m_rnd.range(20, 40) * 1000000ull;
            return release(at, 0, cic, 31);
        }
        at += m_rnd.range(2, 9) * 1000000ull;
        isup(at, 1, cic, Isup::ANM, Octets{0x00}, mtp3Fields(1, "ISUP", "ANM"));
        at += m_rnd.range(8, 70) * 1000000ull;
        return release(at, int(m_rnd.range(0, 1)), cic, 16);
    }

    void unknownMessage(std::uint64_t t, unsigned cic)
    {
        SampleFrame f = mtp3Fields(0, "ISUP", "unknown");
        f.info = "unknown message type 0xe5";
        f.fault = true;
        Octets body;
        body.u16le(cic).u8(0xe5).u8(0x00);
        f.ref = std::to_string(cic);
        msu(t, 0, kSioIsup, cic & 0xf, body, f);
    }

private:
    std::uint64_t release(std::uint64_t t, int dir, unsigned cic, unsigned cause)
    {
        const Octets c = causeValue(cause);
        Octets rel;
        rel.u8(2).u8(0).u8(unsigned(c.size())).add(c);
        SampleFrame f = mtp3Fields(dir, "ISUP", "REL");
        f.cause = std::to_string(cause);
        isup(t, dir, cic, Isup::REL, rel, f);
        const std::uint64_t at = t + m_rnd.range(50, 250) * 1000;
        isup(at, 1 - dir, cic, Isup::RLC, Octets{0x00}, mtp3Fields(1 - dir, "ISUP", "RLC"));
        return at;
    }

    Random& m_rnd;
    std::vector<Event>& m_out;
};

} // namespace

void addIsupTraffic(SampleFrames& out, Random& rnd, std::uint64_t durationUs)
{
    std::vector<Event> events;
    IsupSource src(rnd, events);
    std::vector<std::uint64_t> busyUntil(kCircuits + 1, 0);
    const std::uint64_t truncatedAt = durationUs * 5 / 12;
    const std::uint64_t unknownAt = durationUs * 7 / 12;
    bool truncated = false;
    for (std::uint64_t t = 2000000; t < durationUs; t += rnd.range(3500, 7700) * 1000ull) {
        unsigned cic = 1;
        while (cic <= kCircuits && busyUntil[cic] > t)
            ++cic;
        if (cic > kCircuits)
            continue;
        const bool truncate = !truncated && t >= truncatedAt;
        truncated = truncated || truncate;
        busyUntil[cic] = src.call(t, cic, truncate) + 500000;
    }
    src.unknownMessage(unknownAt, 61);
    src.realign(durationUs / 2);
    src.groupReset(durationUs / 2 + 4000000, 41);
    for (std::uint64_t t = 30000000; t < durationUs; t += 60000000)
        src.linkTest(t);
    for (std::uint64_t t = 1000000; t < durationUs; t += rnd.range(4000, 7000) * 1000ull)
        src.fisu(t, int(rnd.range(0, 1)));

    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.t < b.t; });
    Mtp2State mtp2;
    for (Event& e : events) {
        SampleFrame f = std::move(e.fields);
        f.timeUs = e.t;
        f.link = kLink;
        f.frame = mtp2.unit(e.dir, e.payload, e.kind == Event::Msu);
        out.push_back(std::move(f));
    }
}

} // namespace tg
