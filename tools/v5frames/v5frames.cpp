#include "v5frames.h"

namespace v5frames {

dssframes::Address lapdLayout(unsigned address, unsigned cr)
{
    return {int((address >> 7) & 0x3F), int(cr & 1), int(address & 0x7F)};
}

Bytes address13(unsigned address, unsigned cr)
{
    return dssframes::address(lapdLayout(address, cr));
}

uint8_t uCode(UType type)
{
    return dssframes::uControl(type);
}

const char* kindName(SType type)
{
    return dssframes::name(type);
}

const char* kindName(UType type)
{
    return dssframes::name(type);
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

// The envelope address, then the data-link frame with the same 13-bit address.
V5Frame dataLink(std::string name, Group group, unsigned cr, const Bytes& frame)
{
    V5Frame f;
    f.name = std::move(name);
    f.bytes = address13(group);
    append(f.bytes, frame);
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
    V5Frame f = dataLink(std::move(name), group, 0,
                         dssframes::iFrame(lapdLayout(group), int(ns), int(nr), 0,
                                           l3Message(group, address, type, elements, isdnPort)));
    std::string ids;
    for (const Element& e : elements)
        ids += (ids.empty() ? "" : ",") + num(e.id);
    f.fields.insert(f.fields.end(), {{"ftype", "I"}, {"ns", num(ns)}, {"nr", num(nr)}, {"pd", "72"},
                                     {"address", num(joinedAddress(group, address))},
                                     {"mtype", num(type)}, {"elements", ids}});
    return f;
}

V5Frame sFrame(Group group, SType kind, unsigned nr, unsigned cr, unsigned pf)
{
    V5Frame f = dataLink(std::string(kindName(kind)) + " " + num(group), group, cr,
                         dssframes::sFrame(lapdLayout(group, cr), kind, int(nr), int(pf)));
    f.fields.insert(f.fields.end(), {{"ftype", kindName(kind)}, {"nr", num(nr)}});
    return f;
}

V5Frame uFrame(Group group, UType kind, unsigned cr, unsigned pf)
{
    V5Frame f = dataLink(std::string(kindName(kind)) + " " + num(group), group, cr,
                         dssframes::uFrame(lapdLayout(group, cr), kind, int(pf)));
    f.fields.emplace_back("ftype", kindName(kind));
    return f;
}

V5Frame isdnFrame(std::string name, unsigned envelope, const dssframes::Address& address,
                  const Bytes& lapdFrame, std::string ftype)
{
    V5Frame f;
    f.name = std::move(name);
    f.feed = V5Frame::Feed::Lapd;
    f.bytes = address13(envelope);
    append(f.bytes, lapdFrame);
    f.fields = {{"ef", num(envelope)}, {"sapi", num(unsigned(address.sapi))},
                {"tei", num(unsigned(address.tei))}, {"ftype", std::move(ftype)}};
    return f;
}

} // namespace v5frames
