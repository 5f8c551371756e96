#include "asn1/ber.h"

#include "format.h"
#include "listing.h"
#include "protocol.h"

#include <algorithm>

namespace engine {

namespace {

uint32_t readOctet(TProtocol* protocol, const uint8_t* data, int32_t length, int32_t* position)
{
    const uint32_t v = protocol->readBits(data, length, *position, 8);
    *position += 8;
    return v;
}

int64_t dataEnd(int32_t length) { return int64_t(length > 0 ? length : 0) * 8; }

// "|tag code=..." under its indentation, rendered when first read.
class HeaderLine final : public DeferredText {
public:
    static constexpr bool kPlainLine = true;

    HeaderLine(int32_t depth, int32_t tag, int form, int cls, uint32_t length)
        : m_depth(depth), m_tag(tag), m_form(form), m_class(cls), m_length(length)
    {
    }
    std::string render() const override
    {
        return format("%s|tag code=%0d, %s, %s, length=%u", berIndent(m_depth).c_str(), m_tag,
                      TBerItem::formText(m_form), TBerItem::classText(m_class), m_length);
    }

private:
    int32_t m_depth;
    int32_t m_tag;
    int m_form;
    int m_class;
    uint32_t m_length;
};

// text lives as long as the listing.
class IndentedLine final : public DeferredText {
public:
    static constexpr bool kPlainLine = true;

    IndentedLine(int32_t depth, const char* text) : m_depth(depth), m_text(text) {}
    std::string render() const override { return berIndent(m_depth) + m_text; }

private:
    int32_t m_depth;
    const char* m_text;
};

} // namespace

std::string berIndent(int32_t depth) { return std::string(std::size_t(5 + 2 * std::max(0, depth)), ' '); }

const char* TBerItem::classText(int cls)
{
    switch (cls) {
    case Universal: return "uni";
    case Application: return "app_w";
    case ContextSpecific: return "c_spec";
    default: return "p_use";
    }
}

const char* TBerItem::formText(int form) { return form == Constructed ? "constr" : "prim"; }

void TBerItem::readLongHeader(TProtocol* protocol, const uint8_t* data, int32_t length,
                              int32_t* position)
{
    const uint32_t first = readOctet(protocol, data, length, position);
    m_tag = int32_t(first & 0x1F);
    m_form = int((first >> 5) & 1);
    m_class = int((first >> 6) & 3);
    if (m_tag == 31) {
        uint32_t tag = 0;
        for (int n = 0;; ++n) {
            if (n == kMaxTagOctets) {
                m_bad = true;
                break;
            }
            const uint32_t o = readOctet(protocol, data, length, position);
            tag = (tag << 7) | (o & 0x7F);
            if (!(o & 0x80))
                break;
        }
        m_tag = int32_t(tag);
    }
    if (!m_bad) {
        const uint32_t lo = readOctet(protocol, data, length, position);
        if (!(lo & 0x80)) {
            m_lengthRead = lo;
        } else if (lo == 0x80) {
            m_indefinite = true;
        } else if ((lo & 0x7F) > uint32_t(kMaxLengthOctets)) {
            m_bad = true;
        } else {
            uint32_t v = 0;
            for (uint32_t n = lo & 0x7F; n > 0; --n)
                v = (v << 8) | readOctet(protocol, data, length, position);
            m_lengthRead = v;
        }
    }
}

int32_t TBerItem::readHeader(TProtocol* protocol, const uint8_t* data, int32_t length,
                             int32_t* position, LevelMessage* level)
{
    const int32_t start = *position;
    m_bad = m_cut = m_indefinite = false;
    m_length = 0;
    m_lengthRead = 0;
    // The usual header, a low tag and a short length in two whole octets, read directly.
    const int32_t at = start >> 3;
    if (start >= 0 && (start & 7) == 0 && int64_t(at) + 2 <= int64_t(length) &&
        (data[at] & 0x1F) != 31 && !(data[at + 1] & 0x80)) {
        const uint32_t first = data[at];
        m_tag = int32_t(first & 0x1F);
        m_form = int((first >> 5) & 1);
        m_class = int((first >> 6) & 3);
        m_lengthRead = data[at + 1];
        *position = start + 16;
    } else {
        readLongHeader(protocol, data, length, position);
    }
    if (!m_bad) {
        const int64_t left = std::max<int64_t>(0, dataEnd(length) - *position) / 8;
        if (int64_t(m_lengthRead) > left) {
            m_cut = true;
            m_length = int32_t(left);
        } else {
            m_length = int32_t(m_lengthRead);
        }
    }
    if (level) {
        level->addDeferred<HeaderLine>(LevelMessage::Full, protocol->context()->depth, m_tag,
                                       m_form, m_class, m_lengthRead);
        if (m_cut) {
            level->addLine(LevelMessage::FullAndShort, "Error: Message too short!");
            level->markLine(LevelMessage::FullAndShort);
        }
    }
    if (m_bad) {
        if (level) {
            level->addLine(LevelMessage::FullAndShort, "Error: Invalid BER header");
            level->markLine(LevelMessage::FullAndShort);
            int32_t p = start;
            protocol->addAsHex(data, length, &p, -1, level, LevelMessage::Full, "Remainder : ", 1);
        }
        *position = int32_t(dataEnd(length));
    }
    return m_tag;
}

int32_t TBerItem::dumpItem(TProtocol* protocol, const uint8_t* data, int32_t length,
                           int32_t* position, LevelMessage* level, int expectedForm, int64_t end)
{
    return dump(protocol, data, length, position, level, expectedForm, end, 0);
}

int32_t TBerItem::dump(TProtocol* protocol, const uint8_t* data, int32_t length,
                       int32_t* position, LevelMessage* level, int expectedForm, int64_t end,
                       int nesting)
{
    TDecodeContext* ctx = protocol->context();
    end = std::min(end, dataEnd(length));
    const int32_t start = *position;
    const int32_t tag = readHeader(protocol, data, length, position, level);
    if (m_bad)
        return tag;
    if (m_form != expectedForm) {
        if (level) {
            level->addLine(LevelMessage::FullAndShort, "Unexpected tag form");
            level->markLine(LevelMessage::FullAndShort);
            int32_t p = *position;
            const int32_t count = int32_t(std::max<int64_t>(0, end - p) / 8);
            protocol->addAsHex(data, length, &p, count, level, LevelMessage::FullAndShort,
                               "Component remainder:", 1);
        }
        *position = start;
        return tag;
    }
    const int64_t contentStart = *position;
    int64_t itemEnd = m_indefinite ? end : contentStart + 8 * int64_t(m_length);
    // A nested item ends with the item that holds it, so that no octet is dumped twice.
    if (itemEnd > end) {
        itemEnd = std::max(contentStart, end);
        if (level && !m_cut) {
            level->addLine(LevelMessage::FullAndShort, "Error: Message too short!");
            level->markLine(LevelMessage::FullAndShort);
        }
    }
    if ((m_form == Constructed || m_indefinite) && nesting < kMaxDumpDepth) {
        const int32_t savedDepth = ctx->depth;
        ++ctx->depth;
        while (*position < itemEnd) {
            const int32_t before = *position;
            TBerItem inner;
            inner.m_form = Primitive;
            // Each nested item is read with its own form as the expected one.
            int32_t peek = *position;
            const uint32_t first = protocol->readBits(data, length, peek, 8);
            inner.dump(protocol, data, length, position, level, int((first >> 5) & 1), itemEnd,
                       nesting + 1);
            if (inner.m_bad)
                break;
            // An indefinite item ends with its end-of-contents octets.
            if (m_indefinite && inner.endOfContents())
                break;
            if (!inner.m_indefinite)
                *position = int32_t(std::min<int64_t>(*position, dataEnd(length)));
            if (*position <= before) {
                detail::tooShort(level);
                *position = int32_t(itemEnd);
                break;
            }
        }
        ctx->depth = savedDepth;
        if (!m_indefinite)
            *position = int32_t(itemEnd);
    } else if (m_length > 0) {
        int32_t p = *position;
        const std::string prefix = berIndent(ctx->depth) + "Component contents:";
        const int64_t count = std::min<int64_t>(m_length, (itemEnd - contentStart) / 8);
        protocol->addAsHex(data, length, &p, int32_t(count), level, LevelMessage::Full,
                           prefix.c_str(), 0);
        *position = int32_t(itemEnd);
    }
    return tag;
}

TAsnComponent::TAsnComponent(TProtocol* protocol, int cls, int id,
                             std::unique_ptr<TBerItem> expectedTag, std::string name,
                             std::string text)
    : TComponent(protocol, cls, id),
      m_expected(expectedTag ? std::move(expectedTag) : std::make_unique<TBerItem>()),
      m_name(std::move(name)), m_text(std::move(text))
{
    setTag(m_expected->tagNumber());
}

TAsnComponent::~TAsnComponent() = default;

namespace detail {

void addIndentedLine(LevelMessage* level, int32_t depth, std::shared_ptr<const std::string> text)
{
    if (level && text)
        level->addDeferred<IndentedLine>(LevelMessage::Full, depth, level->keepText(*text));
}

BerContextGuard::BerContextGuard(TProtocol* protocol)
    : m_context(protocol->context()), m_depth(m_context->depth),
      m_remaining(m_context->remaining), m_startBit(m_context->startBit)
{
}

BerContextGuard::~BerContextGuard()
{
    m_context->depth = m_depth;
    m_context->remaining = m_remaining;
    m_context->startBit = m_startBit;
}

int64_t berUnitEnd(const TProtocol* protocol, int32_t length)
{
    const TDecodeContext* ctx = protocol->context();
    const int64_t end = dataEnd(length);
    if (ctx->remaining < 0)
        return end;
    return std::min(end, int64_t(ctx->startBit) + 8 * int64_t(ctx->remaining));
}

void enterUnit(TProtocol* protocol, const TBerItem& item, int32_t contentStart)
{
    TDecodeContext* ctx = protocol->context();
    ctx->remaining = item.indefinite() ? -1 : item.length();
    ctx->startBit = contentStart;
}

bool peekHeader(TProtocol* protocol, const uint8_t* data, int32_t length, int32_t* position,
                LevelMessage* level, TBerItem& item)
{
    int32_t p = *position;
    item.readHeader(protocol, data, length, &p, nullptr);
    if (!item.bad())
        return false;
    item.readHeader(protocol, data, length, position, level);
    return true;
}

void tooShort(LevelMessage* level)
{
    if (!level)
        return;
    level->addLine(LevelMessage::FullAndShort, "Error: Message too short");
    level->markLine(LevelMessage::FullAndShort);
}

} // namespace detail

} // namespace engine
