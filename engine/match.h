#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

// Filter patterns: a list of comma-separated parts, each a wildcard pattern in which
// '*' matches any run of characters, '?' one character, and ' ' and '-' are skipped.
// Both matchers work in place and allocate nothing.

// A list longer than this is cut before it is split.
inline constexpr std::size_t kMatchListLimit = 1023;

// True when the whole text matches the part. Runs in O(part x text) time.
bool matchWildcard(std::string_view part, std::string_view text) noexcept;

// True when at least one non-empty part of the list matches the whole text;
// a list without parts matches nothing.
bool matchList(std::string_view list, std::string_view text) noexcept;

// Stores the first N characters of a pattern in a family filter's fixed pattern buffer
// (the calling and called number patterns), which keeps its length apart; returns that
// length.
template <std::size_t N>
uint8_t storePattern(std::array<char, N>& to, std::string_view from) noexcept
{
    static_assert(N <= 255, "the stored length is one octet");
    const std::size_t n = std::min(from.size(), N);
    std::copy_n(from.data(), n, to.data());
    return static_cast<uint8_t>(n);
}

} // namespace engine
