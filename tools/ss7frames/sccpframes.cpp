#include "sccpframes.h"

namespace ss7frames::sccp {

namespace {

void append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        append(out, p);
    return out;
}

Bytes bcd(const std::string& digits, uint8_t filler)
{
    Bytes out;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const uint8_t low = static_cast<uint8_t>(digits[i] - '0');
        const uint8_t high =
            i + 1 < digits.size() ? static_cast<uint8_t>(digits[i + 1] - '0') : filler;
        out.push_back(static_cast<uint8_t>(low | high << 4));
    }
    return out;
}

Bytes lengthOctets(std::size_t n, Length form)
{
    switch (form) {
    case Length::Long1:
        return {0x81, static_cast<uint8_t>(n)};
    case Length::Long2:
        return {0x82, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
    case Length::Indefinite:
        return {0x80};
    case Length::Short:
    default:
        if (n < 128)
            return {static_cast<uint8_t>(n)};
        if (n < 256)
            return {0x81, static_cast<uint8_t>(n)};
        return {0x82, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
    }
}

} // namespace

Bytes address(const Address& a)
{
    Bytes out;
    uint8_t indicator = static_cast<uint8_t>((a.gti & 0x0f) << 2);
    if (a.pc >= 0)
        indicator |= 0x01;
    if (a.ssn >= 0)
        indicator |= 0x02;
    if (a.routeOnSsn)
        indicator |= 0x40;
    out.push_back(indicator);
    if (a.pc >= 0) {
        out.push_back(static_cast<uint8_t>(a.pc));
        out.push_back(static_cast<uint8_t>((a.pc >> 8) & 0x3f));
    }
    if (a.ssn >= 0)
        out.push_back(static_cast<uint8_t>(a.ssn));
    const bool odd = a.digits.size() % 2 != 0;
    const uint8_t es = odd ? 1 : 2;
    switch (a.gti) {
    case 1:
        out.push_back(static_cast<uint8_t>((odd ? 0x80 : 0) | (a.nai & 0x7f)));
        break;
    case 2:
        out.push_back(a.tt);
        break;
    case 3:
        out.push_back(a.tt);
        out.push_back(static_cast<uint8_t>(a.np << 4 | es));
        break;
    case 4:
        out.push_back(a.tt);
        out.push_back(static_cast<uint8_t>(a.np << 4 | es));
        out.push_back(static_cast<uint8_t>(a.nai & 0x7f));
        break;
    default:
        return out;
    }
    append(out, bcd(a.digits, 0));
    return out;
}

Address gtAddress(uint8_t ssn, const std::string& digits)
{
    Address a;
    a.ssn = ssn;
    a.gti = 4;
    a.digits = digits;
    return a;
}

Bytes encode(const Message& m)
{
    Bytes out{m.type};
    append(out, m.fixed);
    const std::size_t pointers = m.variable.size() + (m.optionalPart ? 1 : 0);
    const std::size_t pointerStart = out.size();
    out.resize(out.size() + pointers, 0);
    for (std::size_t i = 0; i < m.variable.size(); ++i) {
        out[pointerStart + i] = static_cast<uint8_t>(out.size() - (pointerStart + i));
        out.push_back(static_cast<uint8_t>(m.variable[i].size()));
        append(out, m.variable[i]);
    }
    if (m.optionalPart && !m.optional.empty()) {
        const std::size_t at = pointerStart + m.variable.size();
        out[at] = static_cast<uint8_t>(out.size() - at);
        for (const auto& [code, contents] : m.optional) {
            out.push_back(code);
            out.push_back(static_cast<uint8_t>(contents.size()));
            append(out, contents);
        }
        out.push_back(0);
    }
    return out;
}

Bytes udt(const Address& called, const Address& calling, const Bytes& data, uint8_t cls)
{
    return encode({msg::UDT, {cls}, {address(called), address(calling), data}, false, {}});
}

Bytes xudt(const Address& called, const Address& calling, const Bytes& data,
           const Bytes& segmentation, int importance)
{
    Message m{msg::XUDT, {0x81, 15}, {address(called), address(calling), data}, true, {}};
    if (!segmentation.empty())
        m.optional.push_back({16, segmentation});
    if (importance >= 0)
        m.optional.push_back({18, {static_cast<uint8_t>(importance)}});
    return encode(m);
}

Bytes scmg(uint8_t type, uint8_t ssn, uint16_t pc, uint8_t smi, int congestion)
{
    Bytes out{type, ssn, static_cast<uint8_t>(pc), static_cast<uint8_t>((pc >> 8) & 0x3f),
              static_cast<uint8_t>(smi & 0x03)};
    if (congestion >= 0)
        out.push_back(static_cast<uint8_t>(congestion & 0x0f));
    return out;
}

Bytes ber(uint8_t tag, const Bytes& contents, Length form)
{
    Bytes out{tag};
    append(out, lengthOctets(contents.size(), form));
    append(out, contents);
    if (form == Length::Indefinite) {
        out.push_back(0);
        out.push_back(0);
    }
    return out;
}

Bytes berTag2(uint8_t tag0, uint8_t tag1, const Bytes& contents)
{
    Bytes out{tag0, tag1};
    append(out, lengthOctets(contents.size(), Length::Short));
    append(out, contents);
    return out;
}

Bytes integer(uint8_t tag, uint32_t value)
{
    Bytes v;
    do {
        v.insert(v.begin(), static_cast<uint8_t>(value));
        value >>= 8;
    } while (value);
    if (v.front() & 0x80)
        v.insert(v.begin(), 0);
    return ber(tag, v);
}

Bytes tbcd(const std::string& digits)
{
    return bcd(digits, 0x0f);
}

Bytes isdnAddress(const std::string& digits)
{
    return cat({{0x91}, tbcd(digits)});
}

namespace tc {

Bytes encode(const Package& p)
{
    Bytes body;
    if (!p.otid.empty())
        append(body, ber(0x48, p.otid));
    if (!p.dtid.empty())
        append(body, ber(0x49, p.dtid));
    if (p.pAbortCause >= 0)
        append(body, ber(0x4a, {static_cast<uint8_t>(p.pAbortCause)}));
    append(body, p.dialogue);
    if (!p.components.empty()) {
        Bytes all;
        for (const Bytes& c : p.components)
            append(all, c);
        append(body, ber(0x6c, all, p.form));
    }
    return ber(p.type, body, p.form);
}

Bytes oid(std::initializer_list<uint8_t> arcs)
{
    Bytes out;
    auto it = arcs.begin();
    const uint8_t first = *it++;
    const uint8_t second = *it++;
    out.push_back(static_cast<uint8_t>(first * 40 + second));
    for (; it != arcs.end(); ++it)
        out.push_back(*it);
    return out;
}

namespace {

const Bytes kDialogueAsId{0x00, 0x11, 0x86, 0x05, 0x01, 0x01, 0x01};
const Bytes kUniDialogueAsId{0x00, 0x11, 0x86, 0x05, 0x01, 0x02, 0x01};

Bytes portion(const Bytes& syntax, const Bytes& pdu)
{
    return ber(0x6b, ber(0x28, cat({ber(0x06, syntax), ber(0xa0, pdu)})));
}

Bytes version()
{
    return ber(0x80, {0x07, 0x80});
}

} // namespace

Bytes aarq(const Bytes& acn)
{
    return portion(kDialogueAsId, ber(0x60, cat({version(), ber(0xa1, ber(0x06, acn))})));
}

Bytes aare(const Bytes& acn, uint8_t result, uint8_t diagnostic)
{
    return portion(kDialogueAsId,
                   ber(0x61, cat({version(), ber(0xa1, ber(0x06, acn)),
                                  ber(0xa2, integer(0x02, result)),
                                  ber(0xa3, ber(0xa1, integer(0x02, diagnostic)))})));
}

Bytes abrt(uint8_t source)
{
    return portion(kDialogueAsId, ber(0x64, ber(0x80, {source})));
}

Bytes audt(const Bytes& acn)
{
    return portion(kUniDialogueAsId, ber(0x60, cat({version(), ber(0xa1, ber(0x06, acn))})));
}

Bytes invoke(uint8_t id, uint8_t op, const Bytes& argument, Length form)
{
    return ber(0xa1, cat({integer(0x02, id), integer(0x02, op), argument}), form);
}

Bytes returnResultLast(uint8_t id, uint8_t op, const Bytes& result, Length form)
{
    return ber(0xa2, cat({integer(0x02, id), ber(0x30, cat({integer(0x02, op), result}), form)}),
               form);
}

Bytes returnResultNotLast(uint8_t id, uint8_t op, const Bytes& result)
{
    return ber(0xa7, cat({integer(0x02, id), ber(0x30, cat({integer(0x02, op), result}))}));
}

Bytes returnError(uint8_t id, uint8_t error)
{
    return ber(0xa3, cat({integer(0x02, id), integer(0x02, error)}));
}

Bytes reject(uint8_t id, uint8_t problemTag, uint8_t problem)
{
    return ber(0xa4, cat({integer(0x02, id), ber(problemTag, {problem})}));
}

} // namespace tc

namespace map {

Bytes updateLocation(const std::string& imsi, const std::string& msc, const std::string& vlr)
{
    return ber(0x30, cat({ber(0x04, tbcd(imsi)), ber(0x81, isdnAddress(msc)),
                          ber(0x04, isdnAddress(vlr))}));
}

Bytes updateLocationRes(const std::string& hlr)
{
    return ber(0x30, ber(0x04, isdnAddress(hlr)));
}

Bytes insertSubscriberData(const std::string& imsi, const std::string& msisdn)
{
    return ber(0x30, cat({ber(0x80, tbcd(imsi)), ber(0x81, isdnAddress(msisdn)),
                          ber(0x82, {0x0a}), ber(0x83, {0x00})}));
}

Bytes sendRoutingInfo(const std::string& msisdn)
{
    return ber(0x30, cat({ber(0x80, isdnAddress(msisdn)), ber(0x83, {0x00}),
                          ber(0x86, isdnAddress("4917010000"))}));
}

Bytes mtForwardSM(const std::string& imsi, const std::string& sca, const Bytes& tpdu)
{
    return ber(0x30, cat({ber(0x80, tbcd(imsi)), ber(0x84, isdnAddress(sca)), ber(0x04, tpdu)}));
}

Bytes sendRoutingInfoForSM(const std::string& msisdn, const std::string& sca)
{
    return ber(0x30, cat({ber(0x80, isdnAddress(msisdn)), ber(0x81, {0xff}),
                          ber(0x82, isdnAddress(sca))}));
}

Bytes sendAuthenticationInfo(const std::string& imsi)
{
    return ber(0x30, cat({ber(0x80, tbcd(imsi)), integer(0x02, 5)}));
}

Bytes ussd(const std::string& text7bit)
{
    return ber(0x30, cat({ber(0x04, {0x0f}), ber(0x04, Bytes(text7bit.begin(), text7bit.end()))}));
}

Bytes purgeMS(const std::string& imsi, const std::string& vlr)
{
    return ber(0xa3, cat({ber(0x04, tbcd(imsi)), ber(0x80, isdnAddress(vlr))}));
}

Bytes anyTimeInterrogation(const std::string& msisdn, const std::string& scf)
{
    return ber(0x30, cat({ber(0xa0, ber(0x81, isdnAddress(msisdn))), ber(0xa1, ber(0x80, {})),
                          ber(0x83, isdnAddress(scf))}));
}

} // namespace map

Bytes initialDP(uint32_t serviceKey, const std::string& called, const std::string& calling,
                bool cap)
{
    // ISUP number format: O/E and nature, then plan, then BCD digits with a zero filler.
    auto isupNumber = [](const std::string& d, uint8_t second) {
        return cat({{static_cast<uint8_t>((d.size() % 2 ? 0x80 : 0) | 0x04), second},
                    bcd(d, 0)});
    };
    Bytes items = cat({integer(0x80, serviceKey), ber(0x82, isupNumber(called, 0x10)),
                       ber(0x83, isupNumber(calling, 0x13)), ber(0x9c, {0x02})});
    if (cap)
        append(items, berTag2(0x9f, 0x32, tbcd("262011234567890")));
    return ber(0x30, items);
}

Bytes sccpMsu(const Bytes& sccp, uint16_t dpc, uint16_t opc, uint8_t sls)
{
    return msu(Sio{si::SCCP, 2}, RoutingLabel{dpc, opc, sls}, sccp);
}

} // namespace ss7frames::sccp
