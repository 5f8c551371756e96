// The SCCP/TCAP corpora: the oracle frames and the seeded bench traffic.
#include "sccpframes.h"

#include <random>

namespace ss7frames::sccp {

namespace {

using tc::Package;

const Address kHlr = gtAddress(6, "4917010900");
const Address kVlr = gtAddress(7, "491701000");
const Address kMsc = gtAddress(8, "4917010000");
const Address kScp = gtAddress(146, "4917010500");
const Address kSsf = gtAddress(146, "4917010001");
const Address kGsmScf = gtAddress(147, "4917010500");
const std::string kImsi = "262011234567890";
const std::string kMsisdn = "4917012345678";

// MAP application contexts (3GPP TS 29.002 17.3.2) and the CAP v2 gsmSSF-to-gsmSCF one.
const Bytes kAcnNetworkLocUp = tc::oid({0, 4, 0, 0, 1, 0, 1, 3});
const Bytes kAcnCap = tc::oid({0, 4, 0, 0, 1, 0, 50, 1});

Bytes reference(uint32_t value)
{
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value >> 16)};
}

Bytes joined(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

void add(std::vector<NamedFrame>& out, const std::string& name, const Bytes& sccp)
{
    out.push_back({name, sccpMsu(sccp, static_cast<uint16_t>(200 + out.size() % 4),
                                 static_cast<uint16_t>(100 + out.size() % 3),
                                 static_cast<uint8_t>(out.size() % 16))});
}

void addMessageTypes(std::vector<NamedFrame>& out)
{
    Address bssap;
    bssap.ssn = 254;
    bssap.pc = 300;
    bssap.routeOnSsn = true;
    const Bytes data{0x00, 0x03, 0x55, 0x05, 0x01};
    add(out, "CR", encode({msg::CR, joined({reference(0x010203), {0x02}}), {address(bssap)}, true,
                           {{4, address(bssap)}, {15, data}}}));
    add(out, "CC", encode({msg::CC, joined({reference(0x010203), reference(0x040506), {0x02}}),
                           {}, true, {{9, {0x05}}}}));
    add(out, "CREF", encode({msg::CREF, joined({reference(0x010203), {0x04}}), {}, true, {}}));
    add(out, "RLSD", encode({msg::RLSD, joined({reference(0x010203), reference(0x040506), {0x03}}),
                             {}, true, {}}));
    add(out, "RLC", encode({msg::RLC, joined({reference(0x010203), reference(0x040506)}), {},
                            false, {}}));
    add(out, "DT1", encode({msg::DT1, joined({reference(0x010203), {0x00}}), {data}, false, {}}));
    add(out, "DT2", encode({msg::DT2, joined({reference(0x010203), {0x02, 0x04}}), {data}, false,
                            {}}));
    add(out, "AK", encode({msg::AK, joined({reference(0x010203), {0x04}, {0x05}}), {}, false, {}}));
    add(out, "UDT no GT", udt(bssap, bssap, data));
    add(out, "UDTS", encode({msg::UDTS, {0x01},
                             {address(kHlr), address(kVlr), tc::encode({tc::Begin, {1}, {}, -1, {},
                                                                         {}, Length::Short})},
                             false, {}}));
    add(out, "ED", encode({msg::ED, reference(0x010203), {data}, false, {}}));
    add(out, "EA", encode({msg::EA, reference(0x010203), {}, false, {}}));
    add(out, "RSR", encode({msg::RSR, joined({reference(0x010203), reference(0x040506), {0x0c}}),
                            {}, false, {}}));
    add(out, "RSC", encode({msg::RSC, joined({reference(0x010203), reference(0x040506)}), {},
                            false, {}}));
    add(out, "ERR", encode({msg::ERR, joined({reference(0x010203), {0x02}}), {}, false, {}}));
    add(out, "IT", encode({msg::IT, joined({reference(0x010203), reference(0x040506), {0x02},
                                            {0x02, 0x04}, {0x05}}),
                           {}, false, {}}));
    add(out, "XUDTS", encode({msg::XUDTS, {0x05, 0x0f},
                              {address(kHlr), address(kVlr),
                               tc::encode({tc::Begin, {2}, {}, -1, {}, {}, Length::Short})},
                              true, {{18, {0x02}}}}));
    // LUDT and LUDTS: two-octet pointers and a two-octet long-data length.
    for (const uint8_t type : {msg::LUDT, msg::LUDTS}) {
        const Bytes cd = address(kHlr);
        const Bytes cg = address(kVlr);
        Bytes m{type, static_cast<uint8_t>(type == msg::LUDT ? 0x80 : 0x01), 0x0f};
        // Each pointer counts from its second octet, as tshark reads them.
        const uint16_t p1 = 7, p2 = static_cast<uint16_t>(5 + 1 + cd.size());
        const uint16_t p3 = static_cast<uint16_t>(3 + 1 + cd.size() + 1 + cg.size());
        for (const uint16_t p : {p1, p2, p3, uint16_t(0)}) {
            m.push_back(static_cast<uint8_t>(p));
            m.push_back(static_cast<uint8_t>(p >> 8));
        }
        m.push_back(static_cast<uint8_t>(cd.size()));
        m.insert(m.end(), cd.begin(), cd.end());
        m.push_back(static_cast<uint8_t>(cg.size()));
        m.insert(m.end(), cg.begin(), cg.end());
        m.push_back(static_cast<uint8_t>(data.size()));
        m.push_back(0);
        m.insert(m.end(), data.begin(), data.end());
        add(out, type == msg::LUDT ? "LUDT" : "LUDTS", m);
    }
}

void addAddresses(std::vector<NamedFrame>& out)
{
    const Bytes begin = tc::encode({tc::Begin, {0x01, 0x02, 0x03, 0x04}, {}, -1, {},
                                    {tc::invoke(1, 2, map::updateLocation(kImsi, "4917010000",
                                                                          "491701000"))},
                                    Length::Short});
    for (uint8_t gti = 0; gti <= 4; ++gti) {
        for (const bool odd : {false, true}) {
            for (const bool pc : {false, true}) {
                if (gti == 0 && odd)
                    continue;
                Address cd = gtAddress(6, odd ? "49170109001" : "4917010900");
                cd.gti = gti;
                cd.tt = gti == 2 ? 0 : 0;
                cd.pc = pc ? 1234 : -1;
                cd.routeOnSsn = gti == 0;
                const std::string name = "GTI " + std::to_string(gti) + (odd ? " odd" : " even") +
                                         (pc ? " with PC" : "");
                add(out, name, udt(cd, kVlr, begin));
            }
        }
    }
    // Neither address names a subsystem: the data has no next layer.
    Address noSsn = gtAddress(0, "4917010900");
    noSsn.ssn = -1;
    add(out, "GT without SSN", udt(noSsn, noSsn, {0x01, 0x02, 0x03}));
}

void addScmg(std::vector<NamedFrame>& out)
{
    Address scmgAddress;
    scmgAddress.ssn = 1;
    scmgAddress.pc = 200;
    scmgAddress.routeOnSsn = true;
    const char* names[] = {"SSA", "SSP", "SST", "SOR", "SOG", "SSC"};
    for (uint8_t type = 1; type <= 6; ++type)
        add(out, std::string("SCMG ") + names[type - 1],
            udt(scmgAddress, scmgAddress,
                scmg(type, 8, 300, 0, type == 6 ? 3 : -1)));
    const Bytes data = tc::encode({tc::Begin, {0x01, 0x02}, {}, -1, {},
                                   {tc::invoke(1, 56, map::sendAuthenticationInfo(kImsi))},
                                   Length::Short});
    add(out, "XUDT importance", xudt(kHlr, kVlr, data, {}, 3));
    add(out, "XUDT first of two segments", xudt(kHlr, kVlr, data, {0xc1, 0x11, 0x22, 0x33}));
    add(out, "XUDT last segment", xudt(kHlr, kVlr, data, {0x40, 0x11, 0x22, 0x33}, 2));
}

void addPackages(std::vector<NamedFrame>& out)
{
    const Bytes otid1{0x11};
    const Bytes tid2{0x22, 0x33};
    const Bytes tid4{0x01, 0x02, 0x03, 0x04};
    const Bytes inv = tc::invoke(1, 2, map::updateLocation(kImsi, "4917010000", "491701000"));
    const Bytes res = tc::returnResultLast(1, 2, map::updateLocationRes("4917010900"));
    auto pkg = [](uint8_t type, Bytes o, Bytes d, Bytes dialogue, std::vector<Bytes> c,
                  Length form = Length::Short) {
        return tc::encode({type, std::move(o), std::move(d), -1, std::move(dialogue),
                           std::move(c), form});
    };
    add(out, "Begin AARQ", udt(kHlr, kVlr, pkg(tc::Begin, tid4, {}, tc::aarq(kAcnNetworkLocUp), {inv})));
    add(out, "Begin v1", udt(kHlr, kVlr, pkg(tc::Begin, otid1, {}, {}, {inv})));
    add(out, "Continue AARE", udt(kVlr, kHlr, pkg(tc::Continue, tid2, tid4,
                                                  tc::aare(kAcnNetworkLocUp, 0, 0),
                                                  {tc::invoke(2, 7, map::insertSubscriberData(kImsi, kMsisdn))})));
    add(out, "Continue", udt(kHlr, kVlr, pkg(tc::Continue, tid4, tid2, {},
                                             {tc::returnResultLast(2, 7, {})})));
    add(out, "End", udt(kVlr, kHlr, pkg(tc::End, {}, tid4, {}, {res})));
    add(out, "End AARE rejected", udt(kVlr, kHlr, pkg(tc::End, {}, tid4,
                                                      tc::aare(kAcnNetworkLocUp, 1, 2), {})));
    add(out, "Abort P-Abort", udt(kVlr, kHlr, tc::encode({tc::Abort, {}, tid4, 1, {}, {},
                                                          Length::Short})));
    add(out, "Abort ABRT", udt(kVlr, kHlr, pkg(tc::Abort, {}, tid2, tc::abrt(0), {})));
    add(out, "Abort AARE", udt(kVlr, kHlr, pkg(tc::Abort, {}, tid2,
                                               tc::aare(kAcnNetworkLocUp, 1, 2), {})));
    add(out, "Unidirectional AUDT", udt(kHlr, kVlr, pkg(tc::Unidirectional, {}, {},
                                                        tc::audt(kAcnNetworkLocUp),
                                                        {tc::invoke(1, 64, ber(0x30, joined({ber(0x04, isdnAddress(kMsisdn)),
                                                                           ber(0x04, isdnAddress("4917010300"))})))})));
    // Several components of each kind, in long-form and indefinite encodings.
    const std::vector<Bytes> many{
        tc::returnResultNotLast(1, 7, {}), tc::returnResultLast(1, 7, {}),
        tc::returnError(2, 34), tc::returnError(3, 1),
        tc::reject(4, 0x81, 1), tc::reject(5, 0x80, 2),
        tc::invoke(6, 3, {}, Length::Long1), tc::invoke(7, 67, map::purgeMS(kImsi, "491701000"))};
    add(out, "Continue many long form", udt(kVlr, kHlr, pkg(tc::Continue, tid2, tid4, {}, many,
                                                            Length::Long1)));
    add(out, "Continue many indefinite", udt(kVlr, kHlr, pkg(tc::Continue, tid2, tid4, {}, many,
                                                             Length::Indefinite)));
    add(out, "End indefinite result", udt(kVlr, kHlr, pkg(tc::End, {}, tid4, {},
                                                          {tc::returnResultLast(1, 2,
                                                               map::updateLocationRes("4917010900"),
                                                               Length::Indefinite)})));
}

void addOperations(std::vector<NamedFrame>& out)
{
    const Bytes tid{0x0a, 0x0b, 0x0c, 0x0d};
    struct Op {
        const char* name;
        uint8_t code;
        Bytes argument;
        const Address* called;
        const Address* calling;
    };
    const Bytes tpdu{0x04, 0x04, 0x81, 0x21, 0x43, 0x00, 0x00, 0x72, 0x10, 0x10, 0x11, 0x22,
                     0x40, 0x03, 0xc1, 0xe1, 0x10};
    const std::vector<Op> ops{
        {"updateLocation", 2, map::updateLocation(kImsi, "4917010000", "491701000"), &kHlr, &kVlr},
        {"insertSubscriberData", 7, map::insertSubscriberData(kImsi, kMsisdn), &kVlr, &kHlr},
        {"sendRoutingInfo", 22, map::sendRoutingInfo(kMsisdn), &kHlr, &kMsc},
        {"mt-ForwardSM", 44, map::mtForwardSM(kImsi, "4917010300", tpdu), &kMsc, &kMsc},
        {"sendRoutingInfoForSM", 45, map::sendRoutingInfoForSM(kMsisdn, "4917010300"), &kHlr,
         &kMsc},
        {"sendAuthenticationInfo", 56, map::sendAuthenticationInfo(kImsi), &kHlr, &kVlr},
        {"processUnstructuredSS-Request", 59, map::ussd("*100#"), &kHlr, &kMsc},
        {"purgeMS", 67, map::purgeMS(kImsi, "491701000"), &kHlr, &kVlr},
        {"anyTimeInterrogation", 71, map::anyTimeInterrogation(kMsisdn, "4917010500"), &kHlr,
         &kGsmScf},
    };
    uint8_t error = 1;
    for (const Op& op : ops) {
        add(out, std::string(op.name) + " invoke",
            udt(*op.called, *op.calling,
                tc::encode({tc::Begin, tid, {}, -1, tc::aarq(kAcnNetworkLocUp),
                            {tc::invoke(1, op.code, op.argument)}, Length::Short})));
        add(out, std::string(op.name) + " result",
            udt(*op.calling, *op.called,
                tc::encode({tc::End, {}, tid, -1, {}, {tc::returnResultLast(1, op.code, {})},
                            Length::Short})));
        add(out, std::string(op.name) + " error",
            udt(*op.calling, *op.called,
                tc::encode({tc::End, {}, tid, -1, {}, {tc::returnError(1, error)},
                            Length::Short})));
        error = static_cast<uint8_t>(error + 5);
    }
    for (const uint8_t ssn : {uint8_t(146), uint8_t(241)}) {
        const Address called = gtAddress(ssn, "4917010500");
        const Address calling = gtAddress(ssn, "4917010001");
        add(out, "InitialDP SSN " + std::to_string(ssn),
            udt(called, calling,
                tc::encode({tc::Begin, {0x11, 0x22, 0x33, 0x44}, {}, -1,
                            ssn == 146 ? tc::aarq(kAcnCap) : Bytes{},
                            {tc::invoke(1, 0, initialDP(12, "4917", "49170", ssn == 146))},
                            Length::Short})));
    }
    add(out, "CAP continue", udt(kSsf, kScp, tc::encode({tc::Continue, {0x55}, {0x11, 0x22, 0x33, 0x44},
                                                         -1, {}, {tc::invoke(2, 31, {})},
                                                         Length::Short})));
}

} // namespace

std::vector<NamedFrame> sccpCorpus()
{
    std::vector<NamedFrame> out;
    addMessageTypes(out);
    addAddresses(out);
    addScmg(out);
    addPackages(out);
    addOperations(out);
    out.push_back({"FISU", fisu()});
    out.push_back({"LSSU", lssu(LinkStatus::SIN)});
    out.push_back({"SI 5", msu(Sio{si::ISUP, 2}, RoutingLabel{200, 100, 1},
                               Bytes{0x01, 0x00, 0x10, 0x00})});
    return out;
}

Bytes typicalBegin()
{
    return sccpMsu(udt(kHlr, kVlr,
                       tc::encode({tc::Begin, {0x01, 0x02, 0x03, 0x04}, {}, -1,
                                   tc::aarq(kAcnNetworkLocUp),
                                   {tc::invoke(1, 2, map::updateLocation(kImsi, "4917010000",
                                                                         "491701000"))},
                                   Length::Short})));
}

std::vector<NamedFrame> benchMix(uint32_t count, uint32_t seed)
{
    // mt19937's sequence is fixed by the standard; the draws take its raw output.
    std::mt19937 rng(seed);
    std::vector<NamedFrame> out;
    out.reserve(count);
    const std::vector<NamedFrame> corpus = sccpCorpus();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t kind = rng() % 100;
        const Bytes tid{static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                        static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())};
        if (kind < 25) {
            out.push_back({"FISU", fisu()});
        } else if (kind < 32) {
            const NamedFrame& f = corpus[rng() % 17];
            out.push_back(f);
        } else if (kind < 35) {
            out.push_back(corpus[rng() % corpus.size()]);
        } else if (kind < 50) {
            out.push_back({"Begin", typicalBegin()});
        } else if (kind < 65) {
            out.push_back({"Continue", sccpMsu(udt(kVlr, kHlr,
                tc::encode({tc::Continue, tid, {0x01, 0x02, 0x03, 0x04}, -1, {},
                            {tc::invoke(2, 7, map::insertSubscriberData(kImsi, kMsisdn))},
                            Length::Short})))});
        } else if (kind < 80) {
            out.push_back({"End", sccpMsu(xudt(kVlr, kHlr,
                tc::encode({tc::End, {}, tid, -1, {},
                            {tc::returnResultLast(1, 2, map::updateLocationRes("4917010900"))},
                            Length::Short})))});
        } else {
            out.push_back({"CAP Begin", sccpMsu(udt(kScp, kSsf,
                tc::encode({tc::Begin, tid, {}, -1, tc::aarq(kAcnCap),
                            {tc::invoke(1, 0, initialDP(rng() % 100, "4917", "49170", true))},
                            Length::Short})))});
        }
    }
    return out;
}

namespace {

[[maybe_unused]] const bool kMixesRegistered =
    registerMix({"sccp", "the SCCP/TCAP oracle frames: every SCCP message type, GTI 0-4, SCMG, "
                         "every TCAP package and component kind, the daily MAP operations and "
                         "InitialDP",
                 [](const MixOptions&) { return sccpCorpus(); }}) &&
    registerMix({"sccp-bench", "seeded SCCP traffic (--count, default 100000): MAP and CAP "
                               "dialogues over UDT and XUDT, connection-oriented and SCMG, FISUs",
                 [](const MixOptions& o) { return benchMix(o.count ? o.count : 100000, o.seed); }});

} // namespace

} // namespace ss7frames::sccp
