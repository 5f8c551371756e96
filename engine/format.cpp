#include "format.h"

#include <cstdarg>
#include <cstdio>

namespace engine {

namespace {

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

} // namespace

std::string format(const char* fmt, ...)
{
    char small[256];
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, fmt, args);
    va_end(args);
    std::string out;
    if (n < 0) {
        va_end(again);
        return out;
    }
    if (static_cast<std::size_t>(n) < sizeof small) {
        out.assign(small, static_cast<std::size_t>(n));
    } else {
        out.resize(static_cast<std::size_t>(n));
        std::vsnprintf(out.data(), out.size() + 1, fmt, again);
    }
    va_end(again);
    return out;
}

void cutText(std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return;
    std::size_t end = maxBytes;
    // text[end] is the first byte dropped; a continuation byte there means the
    // sequence it belongs to started before the cut and goes with it.
    while (end > 0 && isContinuation(text[end]))
        --end;
    text.resize(end);
}

std::size_t utf8StartAtOrAfter(const std::string& text, std::size_t pos)
{
    while (pos < text.size() && isContinuation(text[pos]))
        ++pos;
    return pos;
}

} // namespace engine
