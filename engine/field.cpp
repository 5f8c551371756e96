#include "field.h"

#include "attribute.h"
#include "error.h"
#include "fieldline.h"
#include "format.h"
#include "listing.h"
#include "protocol.h"
#include "tree.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

namespace engine {

namespace {

void appendDec(std::string& out, uint32_t v) { appendDecimal(out, v); }

void appendHex(std::string& out, uint32_t v, int minDigits) { appendHexDigits(out, v, minDigits); }

// Dec, Hex or a table text by the table display; single strings show bare numbers.
void appendValueText(std::string& out, int format, int display, uint32_t value,
                     std::string_view text, bool single)
{
    switch (format) {
    case Field::Dec:
        appendDec(out, value);
        if (!single)
            out += " Dec";
        break;
    case Field::Hex:
        if (single) {
            appendHex(out, value, 2);
        } else {
            appendHex(out, value, 1);
            out += " Hex";
        }
        break;
    case Field::String:
        switch (display) {
        case 1:
            appendHex(out, value, 2);
            out += " Hex: ";
            break;
        case 2:
            appendDec(out, value);
            out += ": ";
            break;
        default: break;
        }
        out += text;
        break;
    default: break;
    }
}

// One value's line, rendered when it is first read.
class FieldLine final : public DeferredText {
public:
    static constexpr bool kPlainLine = true;

    // tableText lives as long as the listing (LevelMessage::keepText), or is null.
    FieldLine(int bitOrder, int32_t depth, int32_t position, int32_t width, uint32_t value,
              int format, int display, const char (&label)[Field::kLineLabelSize],
              const char* tableText)
        : m_bitOrder(bitOrder), m_depth(depth), m_position(position), m_width(width),
          m_value(value), m_format(format), m_display(display), m_tableText(tableText)
    {
        std::memcpy(m_label, label, sizeof m_label);
    }
    std::string render() const override
    {
        std::string line = fieldLineHead(m_bitOrder, m_depth, m_position, m_width, m_width,
                                         m_value, m_label);
        appendValueText(line, m_format, m_display, m_value,
                        m_tableText ? std::string_view(m_tableText) : std::string_view(), false);
        return line;
    }

private:
    int m_bitOrder;
    int32_t m_depth;
    int32_t m_position;
    int32_t m_width;
    uint32_t m_value;
    int m_format;
    int m_display;
    char m_label[Field::kLineLabelSize];
    const char* m_tableText;
};

} // namespace

Field::Field(TProtocol* protocol, FieldSpec spec)
    : TComponent(protocol, FieldClass, spec.id), m_width(spec.width), m_value(spec.initialValue),
      m_shortForm(spec.shortForm), m_format(spec.format), m_tableDisplay(spec.tableDisplay),
      m_name(std::move(spec.name)), m_column(spec.column), m_columnMode(spec.columnMode),
      m_columnText(std::move(spec.columnText)),
      m_plain(m_format != String && m_column < 0 && !m_shortForm)
{
    if (m_width < 1 || m_width > 32 || m_name.empty())
        throw TError(0, "Field constructor",
                     format("DB line %d: Invalid arguments in field constructor",
                            CurrentDBLine()));
    m_label = fieldLabel(spec.text);
    const std::size_t n = std::min(m_label.size(), sizeof m_lineLabel - 1);
    std::memcpy(m_lineLabel, m_label.data(), n);
    cutText(m_columnText, TSummaryRow::kColumnLimit);
}

Field::~Field() = default;

StrCond* Field::setValueTable(std::unique_ptr<StrCond> table)
{
    if (m_format != String)
        return nullptr;
    m_table = std::move(table);
    return m_table.get();
}

int32_t Field::decode(const uint8_t* data, int32_t length, int32_t* bitPosition,
                      LevelMessage* level, CTree* tree, const TAttribute* attributes)
{
    // One value without attributes, with no listing or with a plain value line.
    if (!attributes && (!level || m_plain)) {
        const int32_t position = *bitPosition;
        if (position < 0 || int64_t(position) + m_width > int64_t(length) * 8) [[unlikely]] {
            if (level) {
                level->addLine(LevelMessage::FullAndShort, "Error: Message too short");
                level->markLine(LevelMessage::FullAndShort);
            }
            return 0;
        }
        TProtocol* proto = protocol();
        const uint32_t value = proto->readBits(data, length, position, m_width);
        m_value = value;
        if (tree)
            tree->AddComponent(this, value);
        if (level)
            level->addDeferred<FieldLine>(LevelMessage::Full, proto->bitOrder(),
                                          proto->context()->depth, position, m_width, value,
                                          m_format, m_tableDisplay, m_lineLabel, nullptr);
        *bitPosition = position + m_width;
        return int32_t(value);
    }
    if (!attributes && level->silent())
        return decodeSilent(data, length, bitPosition, level, tree, nullptr);
    return decodeGeneral(data, length, bitPosition, level, tree, attributes);
}

namespace {

// What the attributes of one reference ask of a field: repetition, the error
// condition, and whether an OPTIONAL condition leaves the field out.
struct FieldAttributes {
    const TAttribute* multiple = nullptr;
    const TExpression* error = nullptr;
    bool absent = false;
};

FieldAttributes readAttributes(const TAttribute* attributes, CTree* tree)
{
    FieldAttributes found;
    for (const TAttribute* a = attributes; a; a = a->next()) {
        switch (a->kind()) {
        case TAttribute::Multiple:
            if (!found.multiple)
                found.multiple = a;
            break;
        case TAttribute::Optional:
            if (a->expression() && a->expression()->evaluate(tree) == 0) {
                found.absent = true;
                return found;
            }
            break;
        case TAttribute::Error:
            if (!found.error)
                found.error = a->expression();
            break;
        default: break;
        }
    }
    return found;
}

// One value of a single-string repetition onto the line begun with the field's head.
// A value that no longer fits 80 columns goes on a line of its own that starts at
// wrapColumn; the error mark goes on the line that ends with the last value.
void addStringValue(LevelMessage* level, std::string& line, const std::string& valueText,
                    bool last, bool err, const char* separator, std::size_t wrapColumn)
{
    if (line.size() + valueText.size() <= Field::kLineWidth) {
        line += valueText;
    } else if (line.size() > wrapColumn) {
        level->addLine(LevelMessage::Full, line);
        line.assign(wrapColumn, ' ');
        line += valueText;
    } else {
        line += valueText;
        level->addLine(LevelMessage::Full, line);
        if (last && err)
            level->markLine(LevelMessage::Full);
        line.assign(wrapColumn, ' ');
        return;
    }
    if (!last) {
        line += separator;
        return;
    }
    level->addLine(LevelMessage::Full, line);
    if (err)
        level->markLine(LevelMessage::Full);
}

} // namespace

int32_t Field::decodeGeneral(const uint8_t* data, int32_t length, int32_t* bitPosition,
                             LevelMessage* level, CTree* tree, const TAttribute* attributes)
{
    const FieldAttributes found = readAttributes(attributes, tree);
    if (found.absent)
        return 0;
    const int32_t count = found.multiple && found.multiple->expression()
                              ? found.multiple->expression()->evaluate(tree)
                              : 1;
    if (!level)
        return decodeValues(data, length, bitPosition, tree, count);
    if (!found.multiple)
        return decodeOne(data, length, bitPosition, level, tree, found.error);
    return decodeRepeated(data, length, bitPosition, level, tree, *found.multiple, found.error, count);
}

int32_t Field::decodeValues(const uint8_t* data, int32_t length, int32_t* bitPosition, CTree* tree,
                            int32_t count)
{
    for (int32_t i = 1; i <= count; ++i) {
        const int32_t position = *bitPosition;
        if (position < 0 || int64_t(position) + m_width > int64_t(length) * 8)
            return 0;
        m_value = protocol()->readBits(data, length, position, m_width);
        if (tree)
            tree->AddComponent(this, m_value);
        *bitPosition = position + m_width;
    }
    return int32_t(m_value);
}

int32_t Field::decodeRepeated(const uint8_t* data, int32_t length, int32_t* bitPosition,
                              LevelMessage* level, CTree* tree, const TAttribute& multiple,
                              const TExpression* error, int32_t count)
{
    const bool single = multiple.singleString();
    const char* separator = multiple.separator().c_str();
    std::string item;
    int tableError = 0;
    if (count > 0) {
        TProtocol* proto = protocol();
        const int32_t depth = proto->context()->depth;
        const std::size_t wrapColumn = std::size_t(5 + (depth > 0 ? depth : 0)) + 43;
        const int64_t shownBits = single ? int64_t(m_width) * count : m_width;
        std::string line;
        bool headBuilt = false;
        std::string valueText;
        for (int32_t i = 1; i <= count; ++i) {
            const int32_t position = *bitPosition;
            if (!readListed(data, length, position, level, tree))
                return 0;
            const uint32_t value = m_value;
            const bool err = error && error->evaluate(tree) != 0;
            const char* text = m_format == String ? tableText(value, level, &tableError) : nullptr;
            if (m_column >= 0) {
                if (i > 1)
                    item += separator;
                appendItem(item, value, text);
            }
            if (!single) {
                level->addDeferred<FieldLine>(LevelMessage::Full, proto->bitOrder(), depth, position,
                                              m_width, value, m_format, m_tableDisplay, m_lineLabel,
                                              text ? level->keepText(text) : nullptr);
                if (err)
                    level->markLine(LevelMessage::Full);
            } else if (level->silent()) {
                // The line is never read; only its mark, set on the last value.
                if (i == count && err)
                    level->markLine(LevelMessage::Full);
            } else {
                if (!headBuilt) {
                    line = fieldLineHead(proto->bitOrder(), depth, position, m_width, shownBits, value,
                                         m_label);
                    headBuilt = true;
                }
                valueText.clear();
                appendValueText(valueText, m_format, m_tableDisplay, value,
                                text ? std::string_view(text) : std::string_view(), true);
                addStringValue(level, line, valueText, i == count, err, separator, wrapColumn);
            }
            if (m_shortForm)
                addShortPiece(level, value);
            *bitPosition = position + m_width;
        }
    }
    if (m_column >= 0)
        writeColumn(level, item);
    if (m_format == String && count > 0) {
        if (tableError)
            level->markLine(LevelMessage::Full);
        if (level->row())
            level->row()->setFieldError(0);
    }
    return int32_t(m_value);
}

const char* Field::tableText(uint32_t value, LevelMessage* level, int* tableError) const
{
    if (!m_table)
        throw TError(0, "Codec internal error", "StrCond NULL");
    const char* text = m_table->find(value, tableError);
    if (TSummaryRow* row = level->row())
        row->setFieldError(*tableError);
    return text ? text : "Unknown value";
}

void Field::appendItem(std::string& item, uint32_t value, const char* text) const
{
    switch (m_format) {
    case Dec: appendDec(item, value); break;
    case Hex: appendHex(item, value, 2); break;
    case String: item += text; break;
    default: break;
    }
}

bool Field::readListed(const uint8_t* data, int32_t length, int32_t position,
                       LevelMessage* level, CTree* tree)
{
    if (position < 0 || int64_t(position) + m_width > int64_t(length) * 8) {
        level->addLine(LevelMessage::FullAndShort, "Error: Message too short");
        level->markLine(LevelMessage::FullAndShort);
        return false;
    }
    m_value = protocol()->readBits(data, length, position, m_width);
    if (tree)
        tree->AddComponent(this, m_value);
    return true;
}

// One value with a listing: a table text, a column or a short form, no repetition.
int32_t Field::decodeOne(const uint8_t* data, int32_t length, int32_t* bitPosition,
                         LevelMessage* level, CTree* tree, const TExpression* error)
{
    if (level->silent())
        return decodeSilent(data, length, bitPosition, level, tree, error);
    const int32_t position = *bitPosition;
    if (!readListed(data, length, position, level, tree))
        return 0;
    TProtocol* proto = protocol();
    const int32_t depth = proto->context()->depth;
    const uint32_t value = m_value;
    const bool err = error && error->evaluate(tree) != 0;
    int tableError = 0;
    TSummaryRow* row = level->row();
    const char* text = m_format == String ? tableText(value, level, &tableError) : nullptr;
    std::string_view item;
    char digits[16];
    if (m_column >= 0)
        item = m_format == String ? std::string_view(text) : numberItem(value, digits);
    level->addDeferred<FieldLine>(LevelMessage::Full, proto->bitOrder(), depth, position, m_width,
                                  value, m_format, m_tableDisplay, m_lineLabel,
                                  text ? level->keepText(text) : nullptr);
    if (err)
        level->markLine(LevelMessage::Full);
    if (m_shortForm)
        addShortPiece(level, value);
    *bitPosition = position + m_width;
    if (m_column >= 0)
        writeColumn(level, item);
    if (m_format == String) {
        if (tableError)
            level->markLine(LevelMessage::Full);
        if (row)
            row->setFieldError(0);
    }
    return int32_t(m_value);
}

int32_t Field::decodeSilent(const uint8_t* data, int32_t length, int32_t* bitPosition,
                            LevelMessage* level, CTree* tree, const TExpression* error)
{
    const int32_t position = *bitPosition;
    if (!readListed(data, length, position, level, tree))
        return 0;
    const uint32_t value = m_value;
    const bool err = error && error->evaluate(tree) != 0;
    int tableError = 0;
    const char* text = nullptr;
    if (m_format == String) {
        if (!m_table)
            throw TError(0, "Codec internal error", "StrCond NULL");
        // The row's error flag ends at 0 either way; only a mark or a column needs the text.
        if (m_column >= 0 || m_table->anyError())
            text = tableText(value, level, &tableError);
    }
    if (err)
        level->markLine(LevelMessage::Full);
    if (m_shortForm)
        level->addShortForm("", 0);
    *bitPosition = position + m_width;
    if (m_column >= 0) {
        char digits[16];
        writeColumn(level, m_format == String ? std::string_view(text) : numberItem(value, digits));
    }
    if (m_format == String) {
        if (tableError)
            level->markLine(LevelMessage::Full);
        if (TSummaryRow* row = level->row())
            row->setFieldError(0);
    }
    return int32_t(m_value);
}

std::string_view Field::numberItem(uint32_t value, char (&digits)[16]) const
{
    if (m_format == Dec) {
        const auto r = std::to_chars(digits, digits + sizeof digits, value);
        return std::string_view(digits, std::size_t(r.ptr - digits));
    }
    if (m_format != Hex)
        return {};
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char* out = digits;
    int shift = 28;
    while (shift > 4 && ((value >> shift) & 0xF) == 0)
        shift -= 4;
    for (; shift >= 0; shift -= 4)
        *out++ = kDigits[(value >> shift) & 0xF];
    return std::string_view(digits, std::size_t(out - digits));
}

// The column text: the column followed by (mode 0) or replaced by (mode 1) the
// column prefix and the item; a leading blank of the prefix is dropped on an empty
// column.
void Field::writeColumn(LevelMessage* level, std::string_view item) const
{
    TSummaryRow* row = level->row();
    const char* current = row ? row->getColumn(m_column) : nullptr;
    if (!current)
        return;
    std::string_view prefix(m_columnText);
    if (current[0] == '\0' && !prefix.empty() && prefix.front() == ' ')
        prefix.remove_prefix(1);
    if (m_columnMode == 0)
        row->setColumnParts(m_column, true, prefix, item);
    else if (m_columnMode == 1)
        row->setColumnParts(m_column, false, prefix, item);
}

// "|<name> = <value in hex> Hex|" on the level's short form.
void Field::addShortPiece(LevelMessage* level, uint32_t value) const
{
    if (level->silent()) {
        level->addShortForm("", 0);
        return;
    }
    char buffer[160];
    const std::size_t nameLength = m_name.size();
    if (nameLength + 16 > sizeof buffer) {
        std::string piece = "|";
        piece += m_name;
        piece += " = ";
        appendHex(piece, value, 1);
        piece += " Hex|";
        level->addShortForm(piece.data(), piece.size());
        return;
    }
    char* out = buffer;
    *out++ = '|';
    std::memcpy(out, m_name.data(), nameLength);
    out += nameLength;
    std::memcpy(out, " = ", 3);
    out += 3;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    int shift = 28;
    while (shift > 0 && ((value >> shift) & 0xF) == 0)
        shift -= 4;
    for (; shift >= 0; shift -= 4)
        *out++ = kDigits[(value >> shift) & 0xF];
    std::memcpy(out, " Hex|", 5);
    out += 5;
    level->addShortForm(buffer, std::size_t(out - buffer));
}

void Field::write(uint8_t* buffer, int32_t size, int32_t* bitPosition, uint32_t value) const
{
    const int32_t position = *bitPosition;
    if (position < 0 || int64_t(position) + m_width > int64_t(size) * 8)
        throw TError(0, m_label, "Encoding:Out of stream space");
    protocol()->writeBits(buffer, size, position, m_width, value);
    *bitPosition = position + m_width;
}

int32_t Field::encode(uint8_t* buffer, int32_t size, int32_t* bitPosition, CTree* tree,
                      int32_t index)
{
    const int32_t value = tree ? tree->GetValueOfComponentByTreeId(index) : -1;
    write(buffer, size, bitPosition, uint32_t(value));
    return 1;
}

int32_t Field::encodeValue(uint8_t* buffer, int32_t size, int32_t* bitPosition, uint32_t value)
{
    write(buffer, size, bitPosition, value);
    return 0;
}

std::string Field::getResult(uint32_t value) const
{
    switch (m_format) {
    case Dec: return format("%u Dec", value);
    case Hex: return format("%X Hex", value);
    case String: {
        if (!m_table)
            throw TError(0, "Field :: getResult", "Condition == NULL");
        const char* text = m_table->find(value, nullptr);
        return text ? text : "Unknown value";
    }
    default: return {};
    }
}

} // namespace engine
