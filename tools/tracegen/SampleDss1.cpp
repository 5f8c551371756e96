// Link 2: a DSS1 primary rate D channel. LAPD on SAPI 0, TEI 0 carrying Q.931 calls in
// both directions between a PBX (user side) and the exchange (network side).
#include "SampleLap.h"

namespace tg {

namespace {

constexpr std::uint8_t kLink = 2;

enum class Q931 : unsigned {
    Alerting = 0x01, CallProceeding = 0x02, Setup = 0x05, Connect = 0x07, ConnectAck = 0x0f,
    Disconnect = 0x45, Release = 0x4d, ReleaseComplete = 0x5a,
};

const char* name(Q931 m)
{
    switch (m) {
    case Q931::Alerting: return "ALERTING";
    case Q931::CallProceeding: return "CALL PROCEEDING";
    case Q931::Setup: return "SETUP";
    case Q931::Connect: return "CONNECT";
    case Q931::ConnectAck: return "CONNECT ACKNOWLEDGE";
    case Q931::Disconnect: return "DISCONNECT";
    case Q931::Release: return "RELEASE";
    case Q931::ReleaseComplete: return "RELEASE COMPLETE";
    }
    return "";
}

Bytes lapdAddress(int dir, bool command)
{
    // C/R is 1 on commands from the network and on responses from the user.
    const bool cr = (dir == 1) == command;
    return {std::uint8_t(0 << 2 | (cr ? 2 : 0)), std::uint8_t(0 << 1 | 1)};
}

Octets ie(unsigned id, const Octets& contents)
{
    Octets o;
    o.u8(id).u8(unsigned(contents.size())).add(contents);
    return o;
}

Octets causeIe(unsigned cause)
{
    return ie(0x08, Octets{0x82, std::uint8_t(0x80 | cause)}); // public network, local user
}

Octets channelIe(unsigned channel)
{
    // PRI, exclusive, B channel by number.
    return ie(0x18, Octets{0xa9, 0x83, std::uint8_t(0x80 | channel)});
}

class PriSource {
public:
    PriSource(Random& rnd, std::vector<LapEvent>& out) : m_rnd(rnd), m_out(out) {}

    void msg(std::uint64_t t, int dir, int originator, unsigned callRef, Q931 type,
             const Octets& ies, SampleFrame f = {})
    {
        Octets o;
        const bool fromDestination = dir != originator;
        o.u8(0x08).u8(0x02).u8((fromDestination ? 0x80 : 0) | (callRef >> 8)).u8(callRef & 0xff);
        o.u8(unsigned(type)).add(ies);
        f.protocol = "Q.931";
        f.message = name(type);
        f.info = name(type);
        f.ref = std::to_string(callRef);
        LapEvent e;
        e.t = t;
        e.dir = dir;
        e.info = o.bytes();
        e.fields = std::move(f);
        m_out.push_back(std::move(e));
    }

    void l2(std::uint64_t t, int dir, LapEvent::Kind kind)
    {
        LapEvent e;
        e.t = t;
        e.dir = dir;
        e.kind = kind;
        m_out.push_back(std::move(e));
    }

    // One call; returns the time its channel is free.
    std::uint64_t call(std::uint64_t t, unsigned callRef, unsigned channel)
    {
        const int from = int(m_rnd.range(0, 1));
        const int to = 1 - from;
        const std::string cgpn = "6100" + m_rnd.digits(4);
        const std::string cdpn = "0301" + m_rnd.digits(6);
        Octets setup;
        setup.add(ie(0x04, Octets{0x80, 0x90, 0xa3})); // speech, 64 kbit/s, A-law
        setup.add(channelIe(channel));
        Octets cg;
        cg.u8(0x21).u8(0x80).ia5(cgpn); // national, ISDN plan; presentation allowed
        setup.add(ie(0x6c, cg));
        Octets cd;
        cd.u8(0xa1).ia5(cdpn);
        setup.add(ie(0x70, cd));
        setup.u8(0xa1); // sending complete
        SampleFrame f;
        f.cgpn = cgpn;
        f.cdpn = cdpn;
        msg(t, from, from, callRef, Q931::Setup, setup, f);
        std::uint64_t at = t + m_rnd.range(20, 80) * 1000;
        msg(at, to, from, callRef, Q931::CallProceeding, channelIe(channel));
        const unsigned outcome = m_rnd.range(0, 99);
        unsigned cause = 16;
        if (outcome < 15) {
            cause = 17; // user busy
            at += m_rnd.range(100, 400) * 1000;
        } else {
            at += m_rnd.range(200, 900) * 1000;
            msg(at, to, from, callRef, Q931::Alerting, Octets{});
            if (outcome < 25) {
                cause = 19; // no answer
                at += m_rnd.range(20, 40) * 1000000ull;
            } else {
                at += m_rnd.range(2, 10) * 1000000ull;
                msg(at, to, from, callRef, Q931::Connect, Octets{});
                at += m_rnd.range(20, 60) * 1000;
                msg(at, from, from, callRef, Q931::ConnectAck, Octets{});
                at += m_rnd.range(10, 80) * 1000000ull;
            }
        }
        // Busy and unanswered calls are cleared by the called side's exchange.
        const int clearer = cause == 16 ? int(m_rnd.range(0, 1)) : to;
        SampleFrame c;
        c.cause = std::to_string(cause);
        msg(at, clearer, from, callRef, Q931::Disconnect, causeIe(cause), c);
        at += m_rnd.range(20, 80) * 1000;
        msg(at, 1 - clearer, from, callRef, Q931::Release, Octets{});
        at += m_rnd.range(20, 80) * 1000;
        msg(at, clearer, from, callRef, Q931::ReleaseComplete, Octets{});
        return at;
    }

private:
    Random& m_rnd;
    std::vector<LapEvent>& m_out;
};

} // namespace

void addPriTraffic(SampleFrames& out, Random& rnd, std::uint64_t durationUs)
{
    std::vector<LapEvent> events;
    PriSource src(rnd, events);
    // Data link set-up at the start and again after a restart half way.
    for (std::uint64_t t : {std::uint64_t(500000), durationUs / 2 + 7000000}) {
        src.l2(t, 0, LapEvent::Sabme);
        src.l2(t + 15000, 1, LapEvent::Ua);
    }
    std::vector<std::uint64_t> busy(32, 0);
    unsigned callRef = 0x0100;
    for (std::uint64_t t = 2500000; t < durationUs; t += rnd.range(7000, 13700) * 1000ull) {
        if (t > durationUs / 2 && t < durationUs / 2 + 9000000)
            continue; // quiet while the link restarts
        unsigned ch = 1;
        while (ch <= 31 && (ch == 16 || busy[ch] > t)) // timeslot 16 is the D channel
            ++ch;
        if (ch > 31)
            continue;
        busy[ch] = src.call(t, callRef, ch) + 200000;
        callRef = callRef == 0x7fff ? 1 : callRef + 1;
    }
    // Idle link supervision: the network polls, the user answers.
    for (std::uint64_t t = 10000000; t < durationUs; t += 30000000)
        src.l2(t, 1, LapEvent::RrPoll);
    frameLapEvents(std::move(events), lapdAddress, kLink, "LAPD", rnd, out);
}

} // namespace tg
