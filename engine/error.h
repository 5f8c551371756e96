#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace engine {

// The engine's failure object. Texts are kept to at most kTextLimit characters.
class TError : public std::exception {
public:
    static constexpr std::size_t kTextLimit = 199;

    TError(int32_t code, const char* where, const char* what, intptr_t data = 0,
           const char* extra = nullptr);
    TError(int32_t code, std::string_view where, std::string_view what, intptr_t data = 0,
           std::string_view extra = {});

    int32_t code() const { return m_code; }
    const char* where() const { return m_where.c_str(); }
    const char* what() const noexcept override { return m_what.c_str(); }
    intptr_t data() const { return m_data; }
    const char* extra() const { return m_extra.c_str(); }

private:
    int32_t m_code;
    std::string m_where;
    std::string m_what;
    intptr_t m_data;
    std::string m_extra;
};

struct ReportedError {
    int code = 0;
    std::string text;
};

// Description errors by number. One reporter exists per plug-in that links the engine.
class Reporter {
public:
    static constexpr int kFirstCode = 7000;
    static constexpr int kLastCode = 7035;
    static constexpr std::size_t kComposedLimit = 283;

    void report(int code);
    void reportParser(std::string_view message);
    int pending() const { return m_code; }
    ReportedError take();

    void setCurrentFile(std::string_view name) { m_file.assign(name); }
    const std::string& currentFile() const { return m_file; }
    void setTokenPosition(int line, int column)
    {
        m_line = line;
        m_column = column;
    }
    void setMacroName(std::string_view name) { m_macro.assign(name); }
    void clearMacroName() { m_macro.clear(); }
    const std::string& macroName() const { return m_macro; }

    int currentDbLine() const { return m_dbLine; }
    void setCurrentDbLine(int line) { m_dbLine = line; }

    static const char* tableText(int code);

private:
    void compose(int code, std::string_view text);

    int m_code = 0;
    std::string m_text;
    std::string m_file;
    std::string m_macro;
    int m_line = 0;
    int m_column = 0;
    int m_dbLine = 0;
};

Reporter& reporter();

// The description line of the statement being parsed; 0 outside a load.
int CurrentDBLine();

} // namespace engine
