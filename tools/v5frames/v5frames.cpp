#include "v5frames.h"

namespace v5frames {

Bytes address13(unsigned address, unsigned cr)
{
    return {uint8_t(((address >> 7) & 0x3F) << 2 | (cr & 1) << 1), uint8_t((address & 0x7F) << 1 | 1)};
}

Bytes lapdAddress(unsigned sapi, unsigned cr, unsigned tei)
{
    return {uint8_t((sapi & 0x3F) << 2 | (cr & 1) << 1), uint8_t((tei & 0x7F) << 1 | 1)};
}

Bytes iControl(unsigned ns, unsigned nr, unsigned p)
{
    return {uint8_t((ns & 0x7F) << 1), uint8_t((nr & 0x7F) << 1 | (p & 1))};
}

Bytes sControl(SKind kind, unsigned nr, unsigned pf)
{
    return {uint8_t(0x01 | unsigned(kind) << 2), uint8_t((nr & 0x7F) << 1 | (pf & 1))};
}

uint8_t uCode(UKind kind)
{
    switch (kind) {
    case UKind::UI: return 0x03;
    case UKind::DM: return 0x0F;
    case UKind::DISC: return 0x43;
    case UKind::UA: return 0x63;
    case UKind::SABME: return 0x6F;
    case UKind::FRMR: return 0x87;
    case UKind::XID: return 0xAF;
    }
    return 0x03;
}

Bytes uControl(UKind kind, unsigned pf)
{
    return {uint8_t(uCode(kind) | (pf & 1) << 4)};
}

const char* kindName(SKind kind)
{
    switch (kind) {
    case SKind::RR: return "RR";
    case SKind::RNR: return "RNR";
    case SKind::REJ: return "REJ";
    }
    return "";
}

const char* kindName(UKind kind)
{
    switch (kind) {
    case UKind::UI: return "UI";
    case UKind::DM: return "DM";
    case UKind::DISC: return "DISC";
    case UKind::UA: return "UA";
    case UKind::SABME: return "SABME";
    case UKind::FRMR: return "FRMR";
    case UKind::XID: return "XID";
    }
    return "";
}

Bytes l3Address(Group group, unsigned address, bool isdnPort, unsigned source)
{
    switch (group) {
    case Pstn: return {uint8_t((address >> 8) << 1 | 1), uint8_t(address)};
    case Control:
        if (isdnPort)
            return {uint8_t(((address >> 7) & 0x3F) << 2), uint8_t((address & 0x7F) << 1 | 1)};
        return {uint8_t((address >> 8) << 1 | 1), uint8_t(address)};
    case Bcc: return {uint8_t((source & 1) << 7 | ((address >> 6) & 0x7F)), uint8_t(address & 0x3F)};
    case Protection: return {uint8_t(address >> 8), uint8_t(address)};
    case LinkControl: return {uint8_t(address), 0xFF};
    }
    return {0, 0};
}

Bytes l3Message(Group group, unsigned address, uint8_t type, const std::vector<Element>& elements,
                bool isdnPort)
{
    Bytes out{0x48};
    const Bytes a = l3Address(group, address, isdnPort);
    out.insert(out.end(), a.begin(), a.end());
    out.push_back(type);
    for (const Element& e : elements) {
        out.push_back(e.id);
        if (e.id & 0x80)
            continue;
        out.push_back(uint8_t(e.contents.size()));
        out.insert(out.end(), e.contents.begin(), e.contents.end());
    }
    return out;
}

std::string V5Frame::field(std::string_view key) const
{
    for (const auto& [k, v] : fields)
        if (k == key)
            return v;
    return {};
}

Bytes feedBytes(const V5Frame& frame)
{
    return frame.bytes.size() > 2 ? Bytes(frame.bytes.begin() + 2, frame.bytes.end()) : Bytes{};
}

namespace {

void append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

std::string num(unsigned v)
{
    return std::to_string(v);
}

V5Frame dataLink(std::string name, Group group, unsigned cr)
{
    V5Frame f;
    f.name = std::move(name);
    f.bytes = address13(group);
    append(f.bytes, address13(group, cr));
    f.fields = {{"ef", num(group)}, {"dladdr", num(group)}, {"cr", num(cr)}};
    return f;
}

// The address as the layer-3 header carries it, in one number.
unsigned joinedAddress(Group group, unsigned address)
{
    switch (group) {
    case Bcc: return address & 0x1FFF;
    case LinkControl: return address & 0xFF;
    default: return address & 0xFFFF;
    }
}

} // namespace

V5Frame iFrame(std::string name, Group group, unsigned ns, unsigned nr, unsigned address,
               uint8_t type, const std::vector<Element>& elements, bool isdnPort)
{
    V5Frame f = dataLink(std::move(name), group, 0);
    append(f.bytes, iControl(ns, nr));
    append(f.bytes, l3Message(group, address, type, elements, isdnPort));
    std::string ids;
    for (const Element& e : elements)
        ids += (ids.empty() ? "" : ",") + num(e.id);
    f.fields.insert(f.fields.end(), {{"ftype", "I"}, {"ns", num(ns)}, {"nr", num(nr)}, {"pd", "72"},
                                     {"address", num(joinedAddress(group, address))},
                                     {"mtype", num(type)}, {"elements", ids}});
    return f;
}

V5Frame sFrame(Group group, SKind kind, unsigned nr, unsigned cr, unsigned pf)
{
    V5Frame f = dataLink(std::string(kindName(kind)) + " " + num(group), group, cr);
    append(f.bytes, sControl(kind, nr, pf));
    f.fields.insert(f.fields.end(), {{"ftype", kindName(kind)}, {"nr", num(nr)}});
    return f;
}

V5Frame uFrame(Group group, UKind kind, unsigned cr, unsigned pf)
{
    V5Frame f = dataLink(std::string(kindName(kind)) + " " + num(group), group, cr);
    append(f.bytes, uControl(kind, pf));
    f.fields.emplace_back("ftype", kindName(kind));
    return f;
}

V5Frame isdnFrame(std::string name, unsigned envelope, unsigned sapi, unsigned tei,
                  const Bytes& control, const Bytes& info)
{
    V5Frame f;
    f.name = std::move(name);
    f.feed = V5Frame::Feed::Lapd;
    f.bytes = address13(envelope);
    append(f.bytes, lapdAddress(sapi, 0, tei));
    append(f.bytes, control);
    append(f.bytes, info);
    std::string ftype = "I";
    if (!control.empty() && (control[0] & 1)) {
        if ((control[0] & 3) == 1) {
            ftype = kindName(SKind((control[0] >> 2) & 3));
        } else {
            for (UKind k : {UKind::UI, UKind::DM, UKind::DISC, UKind::UA, UKind::SABME, UKind::FRMR,
                            UKind::XID})
                if ((control[0] & 0xEF) == uCode(k))
                    ftype = kindName(k);
        }
    }
    f.fields = {{"ef", num(envelope)}, {"sapi", num(sapi)}, {"tei", num(tei)}, {"ftype", ftype}};
    return f;
}

} // namespace v5frames
