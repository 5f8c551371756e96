#include "SampleLap.h"

#include <algorithm>

namespace tg {

namespace {

const char* kindName(LapEvent::Kind k)
{
    switch (k) {
    case LapEvent::I: return "I";
    case LapEvent::Rr: return "RR";
    case LapEvent::RrPoll: return "RR";
    case LapEvent::Sabme: return "SABME";
    case LapEvent::Ua: return "UA";
    }
    return "";
}

} // namespace

void frameLapEvents(std::vector<LapEvent> events, const LapAddress& address, std::uint8_t link,
                    const std::string& l2Name, Random& rnd, SampleFrames& out)
{
    const std::size_t n = events.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (events[i].kind != LapEvent::I && events[i].kind != LapEvent::RrPoll)
            continue;
        LapEvent ack;
        ack.final = events[i].kind == LapEvent::RrPoll;
        ack.t = events[i].t + rnd.range(8, 40) * 1000;
        ack.dir = 1 - events[i].dir;
        ack.kind = LapEvent::Rr;
        events.push_back(ack);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const LapEvent& a, const LapEvent& b) { return a.t < b.t; });
    unsigned vs[2] = {0, 0}; // next N(S) per sender
    for (LapEvent& e : events) {
        const int peer = 1 - e.dir;
        Octets o;
        SampleFrame f = std::move(e.fields);
        switch (e.kind) {
        case LapEvent::I:
            o.add(address(e.dir, true)).u8(vs[e.dir] << 1).u8(vs[peer] << 1);
            vs[e.dir] = (vs[e.dir] + 1) & 0x7f;
            o.add(e.info);
            break;
        case LapEvent::Rr:
            o.add(address(e.dir, false)).u8(0x01).u8(vs[peer] << 1 | (e.final ? 1 : 0));
            if (e.final)
                f.info = "final";
            break;
        case LapEvent::RrPoll:
            o.add(address(e.dir, true)).u8(0x01).u8(vs[peer] << 1 | 1);
            f.info = "poll";
            break;
        case LapEvent::Sabme:
            o.add(address(e.dir, true)).u8(0x7f);
            vs[0] = vs[1] = 0;
            break;
        case LapEvent::Ua:
            o.add(address(e.dir, false)).u8(0x73);
            break;
        }
        if (e.kind != LapEvent::I) {
            f.protocol = l2Name;
            f.message = kindName(e.kind);
        }
        f.timeUs = e.t;
        f.link = link;
        f.frame = o.bytes();
        out.push_back(std::move(f));
    }
}

} // namespace tg
