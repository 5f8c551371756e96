#include "SampleTypes.h"

namespace tg {

std::uint64_t Random::next()
{
    std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

std::uint32_t Random::range(std::uint32_t lo, std::uint32_t hi)
{
    return lo + std::uint32_t(next() % (std::uint64_t(hi) - lo + 1));
}

std::string Random::digits(int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += char('0' + range(0, 9));
    return s;
}

Octets& Octets::u8(unsigned v)
{
    m_b.push_back(std::uint8_t(v));
    return *this;
}

Octets& Octets::u16be(unsigned v)
{
    return u8(v >> 8).u8(v);
}

Octets& Octets::u16le(unsigned v)
{
    return u8(v).u8(v >> 8);
}

Octets& Octets::add(const Bytes& b)
{
    m_b.insert(m_b.end(), b.begin(), b.end());
    return *this;
}

Octets& Octets::bcd(const std::string& digits, unsigned filler)
{
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const unsigned lo = unsigned(digits[i] - '0');
        const unsigned hi = i + 1 < digits.size() ? unsigned(digits[i + 1] - '0') : filler;
        u8(hi << 4 | lo);
    }
    return *this;
}

Octets& Octets::ia5(const std::string& text)
{
    for (char c : text)
        u8(std::uint8_t(c));
    return *this;
}

namespace {

void berLength(Octets& o, std::size_t n)
{
    if (n < 0x80)
        o.u8(unsigned(n));
    else if (n < 0x100)
        o.u8(0x81).u8(unsigned(n));
    else
        o.u8(0x82).u16be(unsigned(n));
}

} // namespace

Octets ber(unsigned tag, const Octets& contents)
{
    Octets o;
    o.u8(tag);
    berLength(o, contents.size());
    return o.add(contents);
}

Octets berTag2(unsigned tag1, unsigned tag2, const Octets& contents)
{
    Octets o;
    o.u8(tag1).u8(tag2);
    berLength(o, contents.size());
    return o.add(contents);
}

Octets berInt(unsigned tag, unsigned value)
{
    Octets v;
    if (value > 0x7fff)
        v.u8(value >> 16);
    if (value > 0x7f)
        v.u8(value >> 8);
    v.u8(value);
    return ber(tag, v);
}

Bytes Mtp2State::unit(int dir, const Bytes& payload, bool advance)
{
    if (advance)
        fsn[dir] = (fsn[dir] + 1) & 0x7f;
    // BSN acknowledges the other direction's last FSN.
    const int other = 1 - dir;
    Octets o;
    o.u8(fsn[other] | (bib[dir] ? 0x80 : 0));
    o.u8(fsn[dir] | (fib[dir] ? 0x80 : 0));
    o.u8(payload.size() < 63 ? unsigned(payload.size()) : 63);
    o.add(payload);
    return o.bytes();
}

Octets routingLabel(unsigned dpc, unsigned opc, unsigned sls)
{
    const std::uint32_t label = (dpc & 0x3fff) | (opc & 0x3fff) << 14 | (sls & 0xf) << 28;
    Octets o;
    o.u8(label).u8(label >> 8).u8(label >> 16).u8(label >> 24);
    return o;
}

} // namespace tg
