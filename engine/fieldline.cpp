#include "fieldline.h"

#include "format.h"

#include <charconv>

namespace engine {

namespace {

constexpr std::size_t kLabelWidth = 30;

void appendNumber(std::string& out, int64_t v)
{
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

} // namespace

void appendDecimal(std::string& out, uint32_t v)
{
    char buf[12];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void appendHexDigits(std::string& out, uint32_t v, int minDigits)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    char buf[8];
    int n = 0;
    do {
        buf[n++] = kHex[v & 15];
        v >>= 4;
    } while (v);
    for (int i = n; i < minDigits; ++i)
        out += '0';
    while (n > 0)
        out += buf[--n];
}

std::string fieldIndent(int32_t depth) { return std::string(std::size_t(5 + (depth > 0 ? depth : 0)), ' '); }

void appendOctetColumn(std::string& line, std::size_t indentLength, int32_t bitPosition)
{
    if (bitPosition < 0 || bitPosition % 8 != 0) {
        line.append(3, ' ');
        return;
    }
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, bitPosition / 8);
    *r.ptr++ = ' ';
    const std::size_t n = std::size_t(r.ptr - buf);
    const std::size_t end = indentLength + 3;
    if (n >= end) {
        line.clear();
    } else {
        const std::size_t start = end - n;
        if (start < line.size())
            line.resize(start);
        else
            line.append(start - line.size(), ' ');
    }
    line.append(buf, n);
}

std::string bitColumn(int bitOrder, int32_t bitPosition, int32_t width, int64_t totalBits,
                      uint32_t value)
{
    std::string col(8, '*');
    if (totalBits <= 8) {
        const int32_t r = bitPosition & 7;
        const bool fits = width >= 1 && width <= 8 && (value >> width) == 0;
        if (fits && r + width <= 8) {
            col.assign(8, '.');
            const int32_t start = bitOrder == 1 ? 8 - r - width : r;
            for (int32_t k = 0; k < width; ++k)
                col[std::size_t(start + k)] = ((value >> (width - 1 - k)) & 1) ? '1' : '0';
        }
        return col;
    }
    std::string mark;
    if (totalBits % 8 == 0 && totalBits >= 32) {
        mark = "B";
        appendNumber(mark, totalBits / 8);
    } else {
        mark = "b";
        appendNumber(mark, totalBits);
    }
    if (mark.size() > 8)
        mark.resize(8);
    const std::size_t start = 4 - mark.size() / 2;
    col.replace(start, mark.size(), mark);
    col.resize(8);
    return col;
}

std::string fieldLabel(std::string_view text)
{
    std::string label(text);
    cutText(label, kLabelWidth);
    if (label.size() < kLabelWidth)
        label.append(kLabelWidth - label.size(), '.');
    return label;
}

std::string fieldLineHead(int bitOrder, int32_t depth, int32_t bitPosition, int32_t width,
                          int64_t totalBits, uint32_t value, std::string_view label)
{
    std::string line = fieldIndent(depth);
    line.reserve(96);
    appendOctetColumn(line, line.size(), bitPosition);
    line += bitColumn(bitOrder, bitPosition, width, totalBits, value);
    line += ' ';
    line += label;
    line += ' ';
    return line;
}

} // namespace engine
