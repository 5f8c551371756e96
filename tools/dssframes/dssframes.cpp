#include "dssframes.h"

namespace dssframes {

namespace {

uint8_t u8(int v) { return static_cast<uint8_t>(v & 0xFF); }

} // namespace

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

uint8_t uControl(UType type)
{
    switch (type) {
    case UType::SABME: return 0x6F;
    case UType::DM: return 0x0F;
    case UType::UI: return 0x03;
    case UType::DISC: return 0x43;
    case UType::UA: return 0x63;
    case UType::FRMR: return 0x87;
    case UType::XID: return 0xAF;
    }
    return 0x03;
}

const char* name(SType type)
{
    switch (type) {
    case SType::RR: return "RR";
    case SType::RNR: return "RNR";
    case SType::REJ: return "REJ";
    }
    return "";
}

const char* name(UType type)
{
    switch (type) {
    case UType::SABME: return "SABME";
    case UType::DM: return "DM";
    case UType::UI: return "UI";
    case UType::DISC: return "DISC";
    case UType::UA: return "UA";
    case UType::FRMR: return "FRMR";
    case UType::XID: return "XID";
    }
    return "";
}

Bytes address(const Address& a)
{
    // SAPI (6 bits), C/R, EA0 = 0; TEI (7 bits), EA1 = 1.
    return {u8((a.sapi & 0x3F) << 2 | (a.cr & 1) << 1), u8((a.tei & 0x7F) << 1 | 1)};
}

Bytes iFrame(const Address& a, int ns, int nr, int p, const Bytes& info)
{
    return address(a) + Bytes{u8((ns & 0x7F) << 1), u8((nr & 0x7F) << 1 | (p & 1))} + info;
}

Bytes sFrame(const Address& a, SType type, int nr, int pf)
{
    return address(a) +
           Bytes{u8(int(type) << 2 | 1), u8((nr & 0x7F) << 1 | (pf & 1))};
}

Bytes uFrame(const Address& a, UType type, int pf, const Bytes& info)
{
    return address(a) + Bytes{u8(uControl(type) | (pf & 1) << 4)} + info;
}

Bytes teiManagement(int ri, int message, int ai)
{
    return {0x0F, u8(ri >> 8), u8(ri), u8(message), u8((ai & 0x7F) << 1 | 1)};
}

Bytes frmrInfo(uint16_t rejectedControl, int vs, int vr, int cr, int wxyz)
{
    return {u8(rejectedControl >> 8), u8(rejectedControl), u8((vs & 0x7F) << 1),
            u8((vr & 0x7F) << 1 | (cr & 1)), u8(wxyz & 0x0F)};
}

Bytes q931(const CallRef& cr, int type, const Bytes& elements, int pd)
{
    Bytes o{u8(pd), u8(cr.length & 0x0F)};
    if (cr.length == 1) {
        o.push_back(u8((cr.flag & 1) << 7 | (cr.value & 0x7F)));
    } else if (cr.length == 2) {
        o.push_back(u8((cr.flag & 1) << 7 | ((cr.value >> 8) & 0x7F)));
        o.push_back(u8(cr.value));
    } else if (cr.length > 2) {
        o = o + cr.extra;
    }
    o.push_back(u8(type));
    return o + elements;
}

Bytes ie(int id, const Bytes& contents)
{
    return Bytes{u8(id), u8(int(contents.size()))} + contents;
}

Bytes shift(int codeset, bool locking) { return {u8(0x90 | (locking ? 0 : 0x08) | (codeset & 7))}; }
Bytes sendingComplete() { return {0xA1}; }
Bytes moreData() { return {0xA0}; }
Bytes congestionLevel(int level) { return {u8(0xB0 | (level & 0x0F))}; }
Bytes repeatIndicator(int value) { return {u8(0xD0 | (value & 0x0F))}; }

Bytes bearerSpeech()
{
    // ITU-T coding, speech; circuit mode, 64 kbit/s; layer 1 G.711 A-law.
    return ie(0x04, {0x80, 0x90, 0xA3});
}

Bytes channelId(int channel, bool slotMap, int interfaceId)
{
    // Octet 3: PRI, exclusive, channel as indicated; interface identifier when given.
    Bytes c{u8(0xA9 | (interfaceId >= 0 ? 0x40 : 0))};
    if (interfaceId >= 0)
        c.push_back(u8(0x80 | (interfaceId & 0x7F)));
    c.push_back(u8(0x83 | (slotMap ? 0x10 : 0)));
    if (slotMap) {
        const uint32_t map = channel >= 1 && channel <= 24 ? 1u << (channel - 1) : 0;
        c = c + Bytes{u8(map >> 16), u8(map >> 8), u8(map)};
    } else {
        c.push_back(u8(0x80 | (channel & 0x7F)));
    }
    return ie(0x18, c);
}

Bytes calledNumber(std::string_view digits, int ton, int npi)
{
    Bytes c{u8(0x80 | (ton & 7) << 4 | (npi & 0x0F))};
    c.insert(c.end(), digits.begin(), digits.end());
    return ie(0x70, c);
}

Bytes callingNumber(std::string_view digits, bool with3a, int ton, int npi, int presentation,
                    int screening)
{
    Bytes c;
    if (with3a) {
        c.push_back(u8((ton & 7) << 4 | (npi & 0x0F)));
        c.push_back(u8(0x80 | (presentation & 3) << 5 | (screening & 3)));
    } else {
        c.push_back(u8(0x80 | (ton & 7) << 4 | (npi & 0x0F)));
    }
    c.insert(c.end(), digits.begin(), digits.end());
    return ie(0x6C, c);
}

Bytes cause(int value, int location, bool with3a, const Bytes& diagnostics)
{
    Bytes c;
    if (with3a) {
        c.push_back(u8(location & 0x0F));
        c.push_back(0x80);
    } else {
        c.push_back(u8(0x80 | (location & 0x0F)));
    }
    c.push_back(u8(0x80 | (value & 0x7F)));
    return ie(0x08, c + diagnostics);
}

Bytes progress(int description, int location)
{
    return ie(0x1E, {u8(0x80 | (location & 0x0F)), u8(0x80 | (description & 0x7F))});
}

Bytes display(std::string_view text) { return ie(0x28, Bytes(text.begin(), text.end())); }
Bytes callState(int state) { return ie(0x14, {u8(state & 0x3F)}); }
Bytes restartIndicator(int restartClass) { return ie(0x79, {u8(0x80 | (restartClass & 7))}); }
Bytes facility(const Bytes& apdu) { return ie(0x1C, Bytes{0x91} + apdu); }

Bytes rsl(int group, int tbit, int type, const Bytes& elements)
{
    return Bytes{u8((group & 0x7F) << 1 | (tbit & 1)), u8(type & 0x7F)} + elements;
}

Bytes rslTv(int id, const Bytes& value) { return Bytes{u8(id)} + value; }
Bytes rslTlv(int id, const Bytes& value) { return Bytes{u8(id), u8(int(value.size()))} + value; }

Bytes rslChannelNumber(int cbits, int tn) { return rslTv(0x01, {u8((cbits & 0x1F) << 3 | (tn & 7))}); }

Bytes oml(int discriminator, int placement, int sequence, const Bytes& contents)
{
    return Bytes{u8(discriminator), u8(placement), u8(sequence), u8(int(contents.size()))} + contents;
}

Bytes omlFormatted(int type, int objectClass, int bts, int trx, int ts, const Bytes& attributes)
{
    return Bytes{u8(type), u8(objectClass), u8(bts), u8(trx), u8(ts)} + attributes;
}

} // namespace dssframes
