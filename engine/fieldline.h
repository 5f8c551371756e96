#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// The pieces of a field's listing line: indentation, octet column, bit column, label.

// Five blanks plus one per depth.
std::string fieldIndent(int32_t depth);
// Appends the octet column to a line that holds the indentation: the octet number and a
// blank ending 3 characters after the indentation when the position starts an octet
// (a longer number takes blanks from the indentation, or starts the line), else 3 blanks.
void appendOctetColumn(std::string& line, std::size_t indentLength, int32_t bitPosition);
// The 8-character bit column; totalBits is the bits the line shows (w, or w x c for a
// single string).
std::string bitColumn(int bitOrder, int32_t bitPosition, int32_t width, int64_t totalBits,
                      uint32_t value);
// Exactly 30 characters: the text padded with '.' or cut.
std::string fieldLabel(std::string_view text);
// The unsigned decimal of a value, and its upper-case hex with at least minDigits digits;
// every value text of the engine is built with these.
void appendDecimal(std::string& out, uint32_t value);
void appendHexDigits(std::string& out, uint32_t value, int minDigits);

// Indentation, octet column, bit column, a blank, the label and a blank.
std::string fieldLineHead(int bitOrder, int32_t depth, int32_t bitPosition, int32_t width,
                          int64_t totalBits, uint32_t value, std::string_view label);

} // namespace engine
