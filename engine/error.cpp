#include "error.h"

#include "format.h"

#include <array>

namespace engine {

namespace {

constexpr std::array<const char*, Reporter::kLastCode - Reporter::kFirstCode + 1> kTable = {
    "-",                                        // 7000
    "unable to open input file",                // 7001
    "unable to close input file",               // 7002
    "memory allocation failed",                 // 7003
    "-",                                        // 7004
    "unexpected symbol",                        // 7005
    "unexpected dot",                           // 7006
    "identifier too long",                      // 7007
    "text string too long",                     // 7008
    "end of string reached inside text string", // 7009
    "end of file reached inside text string",   // 7010
    "end of file reached inside comment",       // 7011
    "zero length text string",                  // 7012
    "linked identifier expected",               // 7013
    "hexadecimal number expected",              // 7014
    "number too big",                           // 7015
    "too much names declared",                  // 7016
    "name redefinition",                        // 7017
    "unknown identifier",                       // 7018
    "property expected",                        // 7019
    "parameter index too big",                  // 7020
    "value out of range",                       // 7021
    "unable to create protocol",                // 7022
    "leading space in string",                  // 7023
    "string concluded by space",                // 7024
    "tab inside text string",                   // 7025
    "syntax rules violation",                   // 7026
    "invalid componetnt class",                 // 7027
    "invalid field type",                       // 7028
    "invalid codec",                            // 7029
    " ",                                        // 7030
    "ERR_NO_FORWARDED_COMPONENT",               // 7031
    "ERR_INVALID_FORWARDED_COMPONENT_TYPE",     // 7032
    "INVALID FIELD LENGTH",                     // 7033
    "codec internal error",                     // 7034
    "",                                         // 7035
};

std::string cut(std::string_view text)
{
    std::string s(text);
    cutText(s, TError::kTextLimit);
    return s;
}

std::string_view orUnknown(const char* text) { return text ? std::string_view(text) : "Unknown"; }

// The file name shortened from its front so that head + file + tail fits the limit.
std::string fittedFileName(const std::string& file, std::size_t fixed)
{
    if (fixed + file.size() <= TError::kTextLimit)
        return file;
    static constexpr std::string_view kEllipsis = "...";
    if (fixed + kEllipsis.size() >= TError::kTextLimit)
        return std::string(kEllipsis);
    const std::size_t keep = TError::kTextLimit - fixed - kEllipsis.size();
    const std::size_t from = utf8StartAtOrAfter(file, file.size() - keep);
    return std::string(kEllipsis) + file.substr(from);
}

} // namespace

TError::TError(int32_t code, const char* where, const char* what, intptr_t data, const char* extra)
    : TError(code, orUnknown(where), orUnknown(what), data,
             extra ? std::string_view(extra) : std::string_view())
{
}

TError::TError(int32_t code, std::string_view where, std::string_view what, intptr_t data,
               std::string_view extra)
    : m_code(code), m_where(cut(where)), m_what(cut(what)), m_data(data), m_extra(cut(extra))
{
}

const char* Reporter::tableText(int code)
{
    if (code < kFirstCode || code > kLastCode)
        return "";
    return kTable[static_cast<std::size_t>(code - kFirstCode)];
}

void Reporter::report(int code)
{
    if (m_code != 0 || code == 0)
        return;
    compose(code, tableText(code));
}

void Reporter::reportParser(std::string_view message)
{
    if (m_code != 0)
        return;
    compose(7026, message);
}

void Reporter::compose(int code, std::string_view text)
{
    m_code = code;
    m_text.clear();
    if (code == 7027)
        return;
    if (code == 7003) {
        m_text.assign(text);
    } else if (code == 7001 || code == 7002 || code == 7022) {
        std::string head(text);
        head += " \"";
        const std::string file = fittedFileName(m_file, head.size() + 1);
        m_text = head + file + "\"";
    } else {
        std::string head(text);
        head += " in file \"";
        const std::string tail = format("\" at line %i column %i", m_line, m_column);
        const std::string file = fittedFileName(m_file, head.size() + tail.size());
        m_text = head + file + tail;
    }
    cutText(m_text, kComposedLimit);
}

ReportedError Reporter::take()
{
    ReportedError e{m_code, std::move(m_text)};
    m_code = 0;
    m_text.clear();
    return e;
}

Reporter& reporter()
{
    static Reporter instance;
    return instance;
}

int CurrentDBLine() { return reporter().currentDbLine(); }

} // namespace engine
