#include "asn1/primitive.h"

#include "bitio.h"
#include "container.h"
#include "error.h"
#include "fieldline.h"
#include "format.h"
#include "listing.h"
#include "protocol.h"
#include "tree.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

const char* tableText(const StrCond* table, uint32_t value)
{
    int isError = 0;
    const char* t = table ? table->find(value, &isError) : nullptr;
    return t ? t : "Unknown value";
}

// A value line, rendered when first read; label and table text live as long as the listing.
class ValueLine final : public DeferredText {
public:
    static constexpr bool kPlainLine = true;

    ValueLine(int32_t depth, const char* label, int format, uint32_t value, const char* text)
        : m_depth(depth), m_label(label), m_format(format), m_value(value), m_tableText(text)
    {
    }
    std::string render() const override
    {
        std::string line = berIndent(m_depth);
        line += m_label;
        line += ' ';
        switch (m_format) {
        case TPrimitive::Dec:
            appendDecimal(line, m_value);
            line += " Dec";
            break;
        case TPrimitive::Hex:
            appendHexDigits(line, m_value, 1);
            line += " Hex";
            break;
        case TPrimitive::String:
            line += m_tableText;
            line += ' ';
            appendHexDigits(line, m_value, 1);
            line += " Hex";
            break;
        default: break;
        }
        return line;
    }

private:
    int32_t m_depth;
    const char* m_label;
    int m_format;
    uint32_t m_value;
    const char* m_tableText;
};

} // namespace

TPrimitive::TPrimitive(TProtocol* protocol, std::unique_ptr<TBerItem> expectedTag, int id,
                       std::string name, std::string text, int format,
                       std::unique_ptr<StrCond> valueTable, int column, int columnMode)
    : TAsnComponent(protocol, PrimitiveClass, id, std::move(expectedTag), std::move(name),
                    std::move(text)),
      m_format(format), m_label(std::make_shared<const std::string>(fieldLabel(m_text))),
      m_table(std::move(valueTable)), m_column(column), m_columnMode(columnMode)
{
}

TPrimitive::TPrimitive(TProtocol* protocol, std::unique_ptr<TBerItem> expectedTag, int id,
                       int containerId, std::string text, int column, int columnMode)
    : TAsnComponent(protocol, PrimitiveClass, id, std::move(expectedTag), {}, std::move(text)),
      m_format(0), m_label(std::make_shared<const std::string>(fieldLabel(m_text))),
      m_column(column), m_columnMode(columnMode)
{
    TComponent* c = protocol->getComponent(containerId);
    if (!c)
        throw TError(0, "TPrimitive constructor",
                     format("Required component not found. DB line %d", CurrentDBLine()));
    m_container = dynamic_cast<TContainer*>(c);
    if (!m_container)
        throw TError(0, "TPrimitive constructor",
                     format("Invalid class of component. DB line %d", CurrentDBLine()));
}

TPrimitive::TPrimitive(TProtocol* protocol, std::unique_ptr<TBerItem> expectedTag, int id,
                       const TPrimitive& source)
    : TAsnComponent(protocol, PrimitiveClass, id, std::move(expectedTag), source.m_name,
                    source.m_text),
      m_format(source.m_format), m_label(source.m_label), m_table(source.m_table),
      m_container(source.m_container),
      m_column(source.m_column), m_columnMode(source.m_columnMode)
{
}

TPrimitive::~TPrimitive() = default;

void TPrimitive::setValueTable(std::unique_ptr<StrCond> table) { m_table = std::move(table); }

int32_t TPrimitive::decode(const uint8_t* data, int32_t length, int32_t* bitPosition,
                           LevelMessage* level, CTree* tree, const TAttribute*)
{
    TProtocol* p = protocol();
    TDecodeContext* ctx = p->context();
    detail::BerContextGuard guard(p);
    TBerItem item;
    item.readHeader(p, data, length, bitPosition, level);
    if (item.bad())
        return 1;
    const int32_t contentStart = *bitPosition;
    const int32_t contentEnd = contentStart + 8 * item.length();
    detail::enterUnit(p, item, contentStart);
    std::string piece;
    const int32_t n = item.length();
    if (n == 0) {
        // Nothing more; the value is not recorded.
    } else if (m_container) {
        detail::addIndentedLine(level, ctx->depth, m_label);
        // The contents are all the container may read.
        int32_t pos = contentStart;
        m_container->decode(data, std::min(length, contentEnd / 8), &pos, level, tree, nullptr);
    } else if (n > 4) {
        if (!level) {
            *bitPosition = contentEnd;
            return 1;
        }
        int32_t pos = contentStart;
        // The indentation, the label and a blank. A lead cut here is still longer than
        // addAsHex takes, so it is refused as the whole one would be.
        char prefix[96];
        std::size_t used = std::size_t(5 + 2 * std::min(std::max(0, ctx->depth), 40));
        std::memset(prefix, ' ', used);
        used += m_label->copy(prefix + used, sizeof prefix - 2 - used);
        prefix[used++] = ' ';
        prefix[used] = '\0';
        p->addAsHex(data, length, &pos, n, level, LevelMessage::Full, prefix, 0);
    } else {
        // Whole octets, first octet most significant, in either bit order.
        const uint32_t value = readBitsMsb(data, length, contentStart, 8 * n);
        if (tree)
            tree->AddComponent(this, value);
        if (level) {
            const char* text =
                m_format == String ? level->keepText(tableText(m_table.get(), value)) : "";
            level->addDeferred<ValueLine>(LevelMessage::Full, ctx->depth,
                                          level->keepText(*m_label), m_format, value, text);
            if (m_column >= 0) {
                switch (m_format) {
                case Dec: appendDecimal(piece, value); break;
                case Hex: appendHexDigits(piece, value, 1); break;
                case String: piece = tableText(m_table.get(), value); break;
                default: break;
                }
            }
        }
    }
    *bitPosition = contentEnd;
    if (level && m_column >= 0) {
        const char* current = level->getColumn(m_column);
        if (m_columnMode == 0)
            level->setColumn(m_column, format("%s/%s", current ? current : "", piece.c_str()).c_str());
        else
            level->setColumn(m_column, piece.c_str());
    }
    return 1;
}

} // namespace engine
