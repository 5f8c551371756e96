// The V5 corpus mixes: "oracle" (every message type, element and frame kind, with the
// deliberate faults) and "bench" (the shape of a busy PSTN link).

#include "v5frames.h"

namespace v5frames {

namespace {

using E = Element;

// Multi-octet elements with contents as the standards lay them out.
const E seqNumber{0x00, {0x81}};
const E cadencedRinging{0x01, {0x83}};
const E pulsedSignal{0x02, {0xFF, 0x81, 0x82}};
const E steadySignal{0x03, {0x84}};
const E digitSignal{0x04, {0x85}};
const E recognitionTime{0x10, {0x84, 0x83}};
const E enableAutoAck{0x11, {0x84, 0x85}};
const E disableAutoAck{0x12, {0x84}};
const E cause{0x13, {0x80, 0x02}};
const E resourceUnavailable{0x14, {0x02, 0x01, 0x81}};
const E enableMetering{0x22, {0xF8, 0x81}};
const E meteringReport{0x23, {0x81}};
const E attenuation{0x24, {0x85}};
const E controlFunctionElement{0x20, {0x81}};
const E controlFunctionId{0x21, {0x80}};
const E variant{0x22, {0x05}};
const E interfaceId{0x23, {0x00, 0x00, 0x01}};
const E linkControlFunction{0x30, {0x84}};
const E userPort{0x40, {0x01, 0x01}};
const E isdnPortTimeSlot{0x41, {0x81}};
const E v5TimeSlot{0x42, {0x01, 0x05}};
const E multiSlotMap{0x43, {0x01, 0x00, 0x00, 0x00, 0x01}};
const E rejectCause{0x44, {0x81}};
const E bccProtocolError{0x45, {0x84, 0x21}};
const E connectionIncomplete{0x46, {0x80}};
const E protSeqNumber{0x50, {0x81}};
const E physicalCChannel{0x51, {0x01, 0x10}};
const E protRejectionCause{0x52, {0x80}};
const E protProtocolError{0x53, {0x81, 0x18}};

E single(uint8_t value)
{
    return {value, {}};
}

std::vector<NamedFrame> named(const std::vector<V5Frame>& frames)
{
    std::vector<NamedFrame> out;
    out.reserve(frames.size());
    for (const V5Frame& f : frames)
        out.push_back({f.name, f.bytes});
    return out;
}

} // namespace

std::vector<V5Frame> oracleFrames()
{
    std::vector<V5Frame> out;
    unsigned ns = 0;
    auto msg = [&](const char* name, Group g, unsigned address, uint8_t type, std::vector<E> elements,
                   bool isdnPort = false) {
        out.push_back(iFrame(name, g, ns, (ns + 3) & 0x7F, address, type, elements, isdnPort));
        ns = (ns + 1) & 0x7F;
    };
    // PSTN
    msg("ESTABLISH", Pstn, 1, 0, {single(0x80), cadencedRinging});
    msg("ESTABLISH ACK", Pstn, 1, 1, {single(0xA2)});
    msg("SIGNAL", Pstn, 1, 2, {seqNumber, steadySignal});
    msg("SIGNAL all elements", Pstn, 300, 2,
        {seqNumber, single(0xC0), single(0x83), single(0x94), single(0xA1), single(0xB1),
         cadencedRinging, pulsedSignal, steadySignal, digitSignal, resourceUnavailable, attenuation});
    msg("SIGNAL metering", Pstn, 300, 2, {seqNumber, enableMetering, meteringReport});
    msg("SIGNAL ACK", Pstn, 1, 3, {seqNumber});
    msg("DISCONNECT", Pstn, 1, 8, {steadySignal});
    msg("DISCONNECT COMPLETE", Pstn, 1, 9, {});
    msg("STATUS ENQUIRY", Pstn, 2, 12, {});
    msg("STATUS", Pstn, 2, 13, {single(0x91), cause});
    msg("PROTOCOL PARAMETER", Pstn, 2, 14, {seqNumber, recognitionTime, enableAutoAck, disableAutoAck});
    // Control
    msg("PORT CONTROL", Control, 392, 16, {controlFunctionElement, single(0xE1)}, true);
    msg("PORT CONTROL PSTN", Control, 5, 16, {controlFunctionElement});
    msg("PORT CONTROL ACK", Control, 392, 17, {controlFunctionElement}, true);
    msg("COMMON CONTROL", Control, 0, 18, {controlFunctionId, variant, interfaceId, single(0xF1)});
    msg("COMMON CONTROL ACK", Control, 0, 19, {controlFunctionId});
    // Protection
    msg("SWITCH-OVER REQ", Protection, 1, 24, {protSeqNumber, physicalCChannel});
    msg("SWITCH-OVER COM", Protection, 1, 25, {protSeqNumber, physicalCChannel});
    msg("OS-SWITCH-OVER COM", Protection, 1, 26, {protSeqNumber, physicalCChannel});
    msg("SWITCH-OVER ACK", Protection, 1, 27, {protSeqNumber, physicalCChannel});
    msg("SWITCH-OVER REJECT", Protection, 1, 28, {protSeqNumber, physicalCChannel, protRejectionCause});
    msg("PROTOCOL ERROR (protection)", Protection, 1, 29, {protSeqNumber, protProtocolError});
    msg("RESET SN COM", Protection, 1, 30, {});
    msg("RESET SN ACK", Protection, 1, 31, {});
    // BCC
    msg("ALLOCATION", Bcc, 3, 32, {userPort, v5TimeSlot});
    msg("ALLOCATION ISDN", Bcc, 4, 32, {userPort, isdnPortTimeSlot, multiSlotMap});
    msg("ALLOCATION COMPLETE", Bcc, 3, 33, {});
    msg("ALLOCATION REJECT", Bcc, 3, 34, {rejectCause});
    msg("DE-ALLOCATION", Bcc, 5, 35, {userPort, v5TimeSlot});
    msg("DE-ALLOCATION COMPLETE", Bcc, 5, 36, {});
    msg("DE-ALLOCATION REJECT", Bcc, 5, 37, {rejectCause});
    msg("AUDIT", Bcc, 6, 38, {userPort});
    msg("AUDIT COMPLETE", Bcc, 6, 39, {userPort, v5TimeSlot, connectionIncomplete});
    msg("AN FAULT", Bcc, 7, 40, {});
    msg("AN FAULT ACKNOWLEDGE", Bcc, 7, 41, {});
    msg("PROTOCOL ERROR (BCC)", Bcc, 8, 42, {bccProtocolError});
    // Link control
    msg("LINK CONTROL", LinkControl, 1, 48, {linkControlFunction});
    msg("LINK CONTROL ACK", LinkControl, 1, 49, {linkControlFunction});

    // S and U frames on every data-link address, commands and responses.
    for (Group g : {Pstn, Control, Bcc, Protection, LinkControl}) {
        out.push_back(sFrame(g, SType::RR, 5, 0, 1));
        out.push_back(sFrame(g, SType::RNR, 6, 1, 0));
        out.push_back(sFrame(g, SType::REJ, 7, 0, 0));
        out.push_back(uFrame(g, UType::SABME, 0, 1));
        out.push_back(uFrame(g, UType::UA, 1, 1));
        out.push_back(uFrame(g, UType::DM, 1, 0));
        out.push_back(uFrame(g, UType::DISC, 0, 1));
    }
    // ISDN user ports in envelopes.
    using dssframes::Address;
    auto isdn = [&](const char* name, unsigned envelope, Address a, const Bytes& frame,
                    const char* ftype) { out.push_back(isdnFrame(name, envelope, a, frame, ftype)); };
    isdn("ISDN I", 8, {0, 0, 0}, dssframes::iFrame({0, 0, 0}, 0, 1, 0, {0x08, 0x01, 0x01, 0x05}), "I");
    isdn("ISDN RR", 8, {0, 0, 0}, dssframes::sFrame({0, 0, 0}, SType::RR, 1, 1), "RR");
    isdn("ISDN RNR", 100, {0, 0, 64}, dssframes::sFrame({0, 0, 64}, SType::RNR, 2, 0), "RNR");
    isdn("ISDN REJ", 100, {0, 1, 64}, dssframes::sFrame({0, 1, 64}, SType::REJ, 3, 0), "REJ");
    isdn("ISDN SABME", 8175, {0, 1, 5}, dssframes::uFrame({0, 1, 5}, UType::SABME, 1), "SABME");
    isdn("ISDN UA", 8175, {0, 0, 5}, dssframes::uFrame({0, 0, 5}, UType::UA, 1), "UA");
    isdn("ISDN UI", 392, {63, 0, 127},
         dssframes::uFrame({63, 0, 127}, UType::UI, 0, dssframes::teiManagement(0x1234, 1, 127)), "UI");
    isdn("ISDN DISC", 392, {0, 1, 1}, dssframes::uFrame({0, 1, 1}, UType::DISC, 1), "DISC");
    isdn("ISDN DM", 392, {0, 0, 1}, dssframes::uFrame({0, 0, 1}, UType::DM, 0), "DM");
    isdn("ISDN XID", 392, {0, 1, 1}, dssframes::uFrame({0, 1, 1}, UType::XID, 0, {0x82, 0x80, 0x00}), "XID");

    // Deliberate faults.
    msg("unknown type", Pstn, 1, 0x0B, {});
    out.back().fault = true;
    V5Frame wrongLength = iFrame("wrong element length", Pstn, 9, 9, 1, 3, {{0x00, {0x81, 0x00}}});
    wrongLength.fault = true;
    wrongLength.fields.emplace_back("note", "sequence number of two octets");
    out.push_back(wrongLength);
    V5Frame cut = iFrame("cut inside HEADER", Pstn, 10, 10, 1, 2, {});
    cut.bytes.resize(cut.bytes.size() - 3);
    cut.fault = true;
    cut.fields.erase(cut.fields.begin() + 6, cut.fields.end());
    out.push_back(cut);
    return out;
}

std::vector<V5Frame> benchFrames(uint32_t count, uint32_t seed)
{
    std::vector<V5Frame> out;
    out.reserve(count);
    uint32_t state = seed ? seed : 1;
    auto next = [&] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFF;
    };
    unsigned ns = 0;
    while (out.size() < count) {
        const unsigned r = next() % 30;
        const unsigned port = next() % 2000;
        if (r < 10) {
            out.push_back(sFrame(Pstn, SType::RR, ns, 1));
        } else if (r < 18) {
            out.push_back(iFrame("SIGNAL", Pstn, ns, ns, port, 2, {seqNumber, steadySignal}));
        } else if (r < 24) {
            out.push_back(iFrame("SIGNAL ACK", Pstn, ns, ns, port, 3, {seqNumber}));
        } else if (r < 26) {
            out.push_back(iFrame("ESTABLISH", Pstn, ns, ns, port, 0, {cadencedRinging}));
            if (out.size() < count)
                out.push_back(iFrame("DISCONNECT", Pstn, ns, ns, port, 8, {steadySignal}));
        } else if (r < 28) {
            out.push_back(iFrame("PORT CONTROL", Control, ns, ns, port, 16, {controlFunctionElement}));
        } else {
            out.push_back(iFrame("ALLOCATION", Bcc, ns, ns, port, 32, {userPort, v5TimeSlot}));
        }
        ns = (ns + 1) & 0x7F;
    }
    return out;
}

std::vector<V5Frame> framesOfMix(std::string_view name, const MixOptions& options)
{
    if (name == "oracle")
        return oracleFrames();
    if (name == "bench")
        return benchFrames(options.count ? options.count : 100000, options.seed);
    return {};
}

namespace {

zrtool::MixRegistry& registry()
{
    static zrtool::MixRegistry r({
        {"oracle", "every V5 message type, element and frame kind, and the faults",
         [](const MixOptions& o) { return named(framesOfMix("oracle", o)); }},
        {"bench", "a busy PSTN link (--count N, default 100000; --seed S)",
         [](const MixOptions& o) { return named(framesOfMix("bench", o)); }},
    });
    return r;
}

} // namespace

const std::vector<Mix>& mixes()
{
    return registry().all();
}

const Mix* findMix(std::string_view name)
{
    return registry().find(name);
}

} // namespace v5frames
