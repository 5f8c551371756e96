// The MTP corpus and the registry of corpus mixes.

#include "ss7frames.h"

#include <array>
#include <cstdio>

namespace ss7frames {

namespace {

constexpr std::array<uint16_t, 4> kPointCodes{0, 1, 100, 16383};

// Spreads NI 0-3, the four point codes and SLS 0-15 over the MSUs of the corpus.
struct LabelCycle {
    unsigned n = 0;
    RoutingLabel label() const
    {
        return {kPointCodes[n % 4], kPointCodes[(n / 4 + 1) % 4], static_cast<uint8_t>(n % 16)};
    }
    uint8_t ni() const { return static_cast<uint8_t>((n / 2) % 4); }
    void next() { ++n; }
};

std::string numbered(const char* prefix, unsigned v)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%u", prefix, v);
    return buf;
}

void addLinkFrames(std::vector<NamedFrame>& out)
{
    static const char* const kStatus[] = {"SIO", "SIN", "SIE", "SIOS", "SIPO", "SIB"};
    out.push_back({"FISU", fisu()});
    out.push_back({"FISU bsn=127 fsn=0", fisu(Mtp2Header{127, false, 0, false})});
    for (int li = 1; li <= 2; ++li) {
        for (uint8_t sf = 0; sf <= 5; ++sf)
            out.push_back({std::string("LSSU ") + kStatus[sf] + " li=" + std::to_string(li),
                           lssu(sf, li)});
    }
}

snm::Fields operandsFor(const snm::HeadingInfo& h, unsigned variant)
{
    snm::Fields f;
    f.fsn = h.operands == snm::Operands::ExtendedFsn ? (variant ? 0x123456 : 0x000005)
                                                     : (variant ? 127 : 5);
    f.status = static_cast<uint8_t>(h.heading == snm::TFC ? variant * 2 : 0);
    f.changeback = static_cast<uint8_t>(variant ? 255 : 17);
    f.destination = kPointCodes[(variant + 2) % 4];
    f.link = static_cast<uint16_t>(variant ? 4095 : 42);
    f.userPart = static_cast<uint8_t>(variant ? 4 : 5);
    f.cause = static_cast<uint8_t>(variant % 3);
    return f;
}

void addSnmFrames(std::vector<NamedFrame>& out, LabelCycle& cycle)
{
    for (unsigned variant = 0; variant < 2; ++variant) {
        for (const snm::HeadingInfo& h : snm::headings()) {
            const Bytes body = snm::message(h.heading, operandsFor(h, variant));
            out.push_back({std::string(h.acronym) + (variant ? " #2" : ""),
                           msu(Sio{si::SNM, cycle.ni()}, cycle.label(), body)});
            cycle.next();
        }
    }
    // Every user part and cause of UPU.
    for (uint8_t up = 0; up < 16; ++up) {
        snm::Fields f;
        f.destination = kPointCodes[up % 4];
        f.userPart = up;
        f.cause = static_cast<uint8_t>(up % 3);
        out.push_back({numbered("UPU user=", up),
                       msu(Sio{si::SNM, cycle.ni()}, cycle.label(), snm::message(snm::UPU, f))});
        cycle.next();
    }
}

void addSntFrames(std::vector<NamedFrame>& out, LabelCycle& cycle)
{
    static const uint8_t kPattern[15] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                         0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    for (uint8_t service : {si::MTN, si::MTNS}) {
        for (uint8_t heading : {snt::SLTM, snt::SLTA}) {
            for (size_t len : {0u, 1u, 15u}) {
                const Bytes body = snt::message(heading, std::span(kPattern, len));
                out.push_back({std::string(heading == snt::SLTM ? "SLTM" : "SLTA") +
                                   " si=" + std::to_string(service) +
                                   " len=" + std::to_string(len),
                               msu(Sio{service, cycle.ni()}, cycle.label(), body)});
                cycle.next();
            }
        }
    }
}

void addUserPartFrames(std::vector<NamedFrame>& out, LabelCycle& cycle)
{
    // Short user-part payloads: an ISUP RLC on CIC 1, an SCCP UDT stub, a TUP heading,
    // and a few octets for the others.
    struct UserPart {
        uint8_t si;
        Bytes payload;
    };
    const UserPart parts[] = {
        {si::SCCP, {0x09, 0x00, 0x03, 0x05, 0x07, 0x02, 0x42, 0x08, 0x02, 0x42, 0x08, 0x01,
                    0x00}},
        {si::TUP, {0x01, 0x00, 0x11}},
        {si::ISUP, {0x01, 0x00, 0x10, 0x00}},
        {si::DUP, {0x01, 0x00, 0x02}},
        {si::BISUP, {0x01, 0x00, 0x00, 0x00, 0x10}},
        {si::BICC, {0x01, 0x00, 0x00, 0x00, 0x10, 0x00}},
    };
    for (const UserPart& p : parts) {
        out.push_back({numbered("MSU si=", p.si),
                       msu(Sio{p.si, cycle.ni()}, cycle.label(), p.payload)});
        cycle.next();
    }
    // A long MSU: LI stays at 63.
    Bytes longPayload(70);
    for (size_t i = 0; i < longPayload.size(); ++i)
        longPayload[i] = static_cast<uint8_t>(i);
    out.push_back({"MSU si=4 long", msu(Sio{si::TUP, cycle.ni()}, cycle.label(), longPayload)});
    cycle.next();
}

void addLabelFrames(std::vector<NamedFrame>& out, LabelCycle& cycle)
{
    // NI 0-3 with every point code on both sides, and SLS 0-15, on TFA.
    for (uint8_t ni = 0; ni < 4; ++ni) {
        for (uint16_t dpc : kPointCodes) {
            for (uint16_t opc : kPointCodes) {
                snm::Fields f;
                f.destination = opc;
                const RoutingLabel label{dpc, opc, static_cast<uint8_t>((dpc + opc + ni) % 16)};
                out.push_back({"TFA ni=" + std::to_string(ni) + " dpc=" + std::to_string(dpc) +
                                   " opc=" + std::to_string(opc),
                               msu(Sio{si::SNM, ni}, label, snm::message(snm::TFA, f))});
            }
        }
    }
    for (uint8_t sls = 0; sls < 16; ++sls) {
        out.push_back({numbered("TRA sls=", sls),
                       msu(Sio{si::SNM, cycle.ni()}, RoutingLabel{100, 200, sls},
                           snm::message(snm::TRA))});
        cycle.next();
    }
}

zrtool::MixRegistry& registry()
{
    static zrtool::MixRegistry all({
        {"mtp", "FISU, LSSU, every SNM heading, SLTM/SLTA and MSUs of other user parts",
         [](const MixOptions&) { return mtpCorpus(); }},
    });
    return all;
}

} // namespace

std::vector<NamedFrame> mtpCorpus()
{
    std::vector<NamedFrame> out;
    LabelCycle cycle;
    addLinkFrames(out);
    addSnmFrames(out, cycle);
    addSntFrames(out, cycle);
    addUserPartFrames(out, cycle);
    // The reference frames: COO FSN 5 and SLTM with the pattern AA BB, DPC 200, OPC 100,
    // SLS 5, national network.
    const RoutingLabel reference{200, 100, 5};
    out.push_back({"COO dpc=200 opc=100 sls=5",
                   msu(Sio{si::SNM, 2}, reference, snm::message(snm::COO, {.fsn = 5}))});
    const uint8_t pattern[] = {0xaa, 0xbb};
    out.push_back({"SLTM pattern=AA BB",
                   msu(Sio{si::MTN, 2}, reference, snt::message(snt::SLTM, pattern))});
    addLabelFrames(out, cycle);
    return out;
}

bool registerMix(Mix mix)
{
    return registry().add(std::move(mix));
}

const std::vector<Mix>& mixes()
{
    return registry().all();
}

const Mix* findMix(std::string_view name)
{
    return registry().find(name);
}

} // namespace ss7frames
