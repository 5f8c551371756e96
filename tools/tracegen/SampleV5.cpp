// Link 3: a V5.2 interface. LAPV5-EF envelopes around LAPV5-DL frames carrying the PSTN
// protocol for analogue ports and the control protocol, between the access network
// (AN) and the local exchange (LE).
#include "SampleLap.h"

#include <array>
#include <map>

namespace tg {

namespace {

constexpr std::uint8_t kLink = 3;
constexpr unsigned kAddrPstn = 8176;
constexpr unsigned kAddrControl = 8177;
constexpr unsigned kV5Discriminator = 0x48;

enum class Pstn : unsigned {
    Establish = 0x00, EstablishAck = 0x01, Signal = 0x02, SignalAck = 0x03,
    Disconnect = 0x08, DisconnectComplete = 0x09,
};
enum class Control : unsigned { PortControl = 0x10, PortControlAck = 0x11, CommonControl = 0x12, CommonControlAck = 0x13 };

enum Steady : unsigned { NormalPolarity = 0x00, ReversedPolarity = 0x01, OffHook = 0x04, OnHook = 0x05 };

const char* pstnName(Pstn m)
{
    switch (m) {
    case Pstn::Establish: return "ESTABLISH";
    case Pstn::EstablishAck: return "ESTABLISH ACK";
    case Pstn::Signal: return "SIGNAL";
    case Pstn::SignalAck: return "SIGNAL ACK";
    case Pstn::Disconnect: return "DISCONNECT";
    case Pstn::DisconnectComplete: return "DISCONNECT COMPLETE";
    }
    return "";
}

const char* controlName(Control m)
{
    switch (m) {
    case Control::PortControl: return "PORT CONTROL";
    case Control::PortControlAck: return "PORT CONTROL ACK";
    case Control::CommonControl: return "COMMON CONTROL";
    case Control::CommonControlAck: return "COMMON CONTROL ACK";
    }
    return "";
}

// A 13-bit address in the LAPD layout: six bits, C/R, EA 0; seven bits, EA 1.
Bytes v5Address(unsigned addr, bool cr)
{
    return {std::uint8_t((addr >> 7) << 2 | (cr ? 2 : 0)), std::uint8_t((addr & 0x7f) << 1 | 1)};
}

// The envelope address (no C/R) then the data link address; C/R is 1 on commands
// from the LE and on responses from the AN.
LapAddress addressFor(unsigned addr)
{
    return [addr](int dir, bool command) {
        Bytes b = v5Address(addr, false);
        const Bytes dl = v5Address(addr, (dir == 1) == command);
        b.insert(b.end(), dl.begin(), dl.end());
        return b;
    };
}

// PSTN port address: 15 bits, the upper seven in octet 2 above a 1.
Octets pstnL3(unsigned port)
{
    return Octets{std::uint8_t((port >> 8) << 1 | 1), std::uint8_t(port & 0xff)};
}

Octets ie1(unsigned id, unsigned value)
{
    return Octets{std::uint8_t(id), 0x01, std::uint8_t(0x80 | value)};
}

class V5Source {
public:
    V5Source(Random& rnd, std::vector<LapEvent>& pstn, std::vector<LapEvent>& control)
        : m_rnd(rnd), m_pstn(pstn), m_control(control) {}

    void pstn(std::uint64_t t, int dir, unsigned port, Pstn type, const Octets& ies,
              const std::string& info = {})
    {
        Octets o;
        o.u8(kV5Discriminator).add(pstnL3(port)).u8(unsigned(type)).add(ies);
        push(m_pstn, t, dir, o, "V5 PSTN", pstnName(type), info, port);
    }

    void control(std::uint64_t t, int dir, unsigned port, Control type, const Octets& ies,
                 const std::string& info)
    {
        Octets o;
        o.u8(kV5Discriminator).add(pstnL3(port)).u8(unsigned(type)).add(ies);
        push(m_control, t, dir, o, "V5 control", controlName(type), info, port);
    }

    void signal(std::uint64_t t, int dir, unsigned port, const Octets& signalIe, const std::string& info)
    {
        const unsigned seq = m_seq[port][dir]++ & 0x7f;
        Octets ies;
        ies.add(ie1(0x00, seq)).add(signalIe);
        pstn(t, dir, port, Pstn::Signal, ies, info);
        pstn(t + m_rnd.range(10, 40) * 1000, 1 - dir, port, Pstn::SignalAck, ie1(0x00, seq));
    }

    // An outgoing call from an analogue port: off-hook, pulse digits, answer, clear.
    std::uint64_t originating(std::uint64_t t, unsigned port)
    {
        m_seq[port] = {0, 0};
        pstn(t, 0, port, Pstn::Establish, Octets{}, "off-hook");
        std::uint64_t at = t + m_rnd.range(10, 40) * 1000;
        pstn(at, 1, port, Pstn::EstablishAck, Octets{});
        const int digits = int(m_rnd.range(3, 6));
        for (int i = 0; i < digits; ++i) {
            at += m_rnd.range(600, 1500) * 1000;
            const unsigned d = m_rnd.range(1, 10);
            signal(at, 0, port, ie1(0x04, d & 0x0f), "digit " + std::to_string(d % 10));
        }
        at += m_rnd.range(3, 12) * 1000000ull;
        signal(at, 1, port, ie1(0x03, ReversedPolarity), "answer: reversed polarity");
        at += m_rnd.range(10, 90) * 1000000ull;
        signal(at, 0, port, ie1(0x03, OnHook), "on-hook");
        return disconnect(at + m_rnd.range(50, 200) * 1000, port);
    }

    // An incoming call: ringing, off-hook, clear from the LE.
    std::uint64_t terminating(std::uint64_t t, unsigned port)
    {
        m_seq[port] = {0, 0};
        pstn(t, 1, port, Pstn::Establish, ie1(0x01, 0), "ringing");
        std::uint64_t at = t + m_rnd.range(10, 40) * 1000;
        pstn(at, 0, port, Pstn::EstablishAck, Octets{});
        at += m_rnd.range(2, 15) * 1000000ull;
        signal(at, 0, port, ie1(0x03, OffHook), "off-hook");
        at += m_rnd.range(10, 90) * 1000000ull;
        return disconnect(at, port);
    }

    void portBlocking(std::uint64_t t, unsigned port)
    {
        // Control function elements: block, then unblock.
        control(t, 1, port, Control::PortControl, ie1(0x20, 0x12), "block");
        control(t + 20000, 0, port, Control::PortControlAck, ie1(0x20, 0x12), "block");
        control(t + 30000000, 1, port, Control::PortControl, ie1(0x20, 0x11), "unblock");
        control(t + 30020000, 0, port, Control::PortControlAck, ie1(0x20, 0x11), "unblock");
    }

    void restart(std::uint64_t t)
    {
        // Common control on the all-ports address: restart request and complete.
        control(t, 1, 0, Control::CommonControl, ie1(0x21, 0x10), "restart request");
        control(t + 30000, 0, 0, Control::CommonControlAck, ie1(0x21, 0x10), "restart request");
        control(t + 800000, 1, 0, Control::CommonControl, ie1(0x21, 0x11), "restart complete");
        control(t + 830000, 0, 0, Control::CommonControlAck, ie1(0x21, 0x11), "restart complete");
    }

    void l2(std::vector<LapEvent>& to, std::uint64_t t, int dir, LapEvent::Kind kind)
    {
        LapEvent e;
        e.t = t;
        e.dir = dir;
        e.kind = kind;
        to.push_back(std::move(e));
    }

private:
    std::uint64_t disconnect(std::uint64_t t, unsigned port)
    {
        pstn(t, 1, port, Pstn::Disconnect, ie1(0x03, NormalPolarity));
        const std::uint64_t at = t + m_rnd.range(10, 40) * 1000;
        pstn(at, 0, port, Pstn::DisconnectComplete, Octets{});
        return at;
    }

    void push(std::vector<LapEvent>& to, std::uint64_t t, int dir, const Octets& o,
              const char* protocol, const char* message, const std::string& info, unsigned port)
    {
        LapEvent e;
        e.t = t;
        e.dir = dir;
        e.info = o.bytes();
        e.fields.protocol = protocol;
        e.fields.message = message;
        e.fields.info = info.empty() ? message : info;
        e.fields.ref = std::to_string(port);
        to.push_back(std::move(e));
    }

    Random& m_rnd;
    std::vector<LapEvent>& m_pstn;
    std::vector<LapEvent>& m_control;
    std::map<unsigned, std::array<unsigned, 2>> m_seq; // per port and direction
};

} // namespace

void addV5Traffic(SampleFrames& out, Random& rnd, std::uint64_t durationUs)
{
    std::vector<LapEvent> pstn;
    std::vector<LapEvent> control;
    V5Source src(rnd, pstn, control);
    for (std::uint64_t t : {std::uint64_t(300000), durationUs / 3}) {
        src.l2(pstn, t, 1, LapEvent::Sabme);
        src.l2(pstn, t + 10000, 0, LapEvent::Ua);
        src.l2(control, t + 20000, 1, LapEvent::Sabme);
        src.l2(control, t + 30000, 0, LapEvent::Ua);
    }
    src.restart(durationUs / 3 + 100000);
    src.portBlocking(durationUs * 2 / 3, 17);
    std::vector<std::uint64_t> busy(17, 0);
    for (std::uint64_t t = 3000000; t < durationUs; t += rnd.range(9400, 18600) * 1000ull) {
        const unsigned port = rnd.range(1, 16);
        if (busy[port] > t)
            continue;
        busy[port] = (rnd.range(0, 1) ? src.originating(t, port) : src.terminating(t, port)) + 500000;
    }
    for (std::uint64_t t = 15000000; t < durationUs; t += 30000000)
        src.l2(control, t, 1, LapEvent::RrPoll);
    // The PSTN and control data links number their frames independently.
    SampleFrames frames;
    frameLapEvents(std::move(pstn), addressFor(kAddrPstn), kLink, "LAPV5", rnd, frames);
    frameLapEvents(std::move(control), addressFor(kAddrControl), kLink, "LAPV5", rnd, frames);
    out.insert(out.end(), frames.begin(), frames.end());
}

} // namespace tg
