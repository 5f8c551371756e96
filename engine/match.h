#pragma once

#include <cstddef>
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

} // namespace engine
