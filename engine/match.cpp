#include "match.h"

namespace engine {

namespace {

bool isSkipped(char c)
{
    return c == ' ' || c == '-';
}

} // namespace

// Two pointers with one backtrack point, the last '*' seen: on a mismatch the '*'
// takes one more character of the text and matching resumes after it.
bool matchWildcard(std::string_view part, std::string_view text) noexcept
{
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t starAt = std::string_view::npos;
    std::size_t starText = 0;
    while (t < text.size()) {
        while (p < part.size() && isSkipped(part[p]))
            ++p;
        if (p < part.size() && part[p] == '*') {
            starAt = p++;
            starText = t;
        } else if (p < part.size() && (part[p] == '?' || part[p] == text[t])) {
            ++p;
            ++t;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < part.size() && (part[p] == '*' || isSkipped(part[p])))
        ++p;
    return p == part.size();
}

bool matchList(std::string_view list, std::string_view text) noexcept
{
    list = list.substr(0, kMatchListLimit);
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view part = list.substr(0, comma);
        if (!part.empty() && matchWildcard(part, text))
            return true;
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

} // namespace engine
