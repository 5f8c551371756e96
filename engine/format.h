#pragma once

#include <cstddef>
#include <string>

namespace engine {

// The engine's one printf-style formatter.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Cuts text to at most maxBytes bytes, never inside a UTF-8 sequence.
void cutText(std::string& text, std::size_t maxBytes);

// The byte offset at or after pos where a UTF-8 sequence starts.
std::size_t utf8StartAtOrAfter(const std::string& text, std::size_t pos);

} // namespace engine
