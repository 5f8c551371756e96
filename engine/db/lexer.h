#pragma once

// The description lexer: a hand-written scanner with the #include/#define preprocessor
// on top. Errors go to the engine's reporter; once one is pending every token is -1.

#include "tokens.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// The value of a NUMBER, STRING or IDENT token.
struct TokenValue {
    uint32_t number = 0;
    std::string text;
};

// A load's path split at its last '/': the directory keeps the separator.
struct LoadPath {
    std::string directory;
    std::string fileName;
};

class Lexer {
public:
    static constexpr std::size_t kMaxOpenFiles = 128;
    static constexpr std::size_t kMaxPushBack = 600;
    static constexpr std::size_t kMaxMacros = 512;
    static constexpr std::size_t kMaxMacroBody = 255;
    static constexpr std::size_t kMaxIdentifier = 60;
    static constexpr std::size_t kMaxString = 512;
    static constexpr std::size_t kPrefixSlots = 256;

    // Answers whether the protocol being defined has a constant of this name.
    using ConstantLookup = bool (*)(std::string_view name, uint32_t& value);
    // Closes a file; non-zero means the close failed.
    using CloseFunction = int (*)(std::FILE* file);

    Lexer();
    ~Lexer();
    Lexer(const Lexer&) = delete;
    Lexer& operator=(const Lexer&) = delete;

    static LoadPath splitLoadPath(std::string_view path);

    // Sets the search prefixes (the directory, then the include path split at ';'),
    // switches expansion on, forgets the macro name and opens the main file.
    // A failure is left pending in the reporter (7001).
    void startLoad(const LoadPath& path, const char* includePath);
    // Closes every file still open and drops the load's state.
    void finishLoad();

    // The next token for the parser: 0 at the end of the main file, -1 once an error is
    // pending. A NUMBER leaves its number in value; STRING and IDENT hand their text over.
    int next(TokenValue& value);

    void setExpansion(bool on) { m_expansion = on; }
    bool expansion() const { return m_expansion; }
    // Records the current position as the statement position of the current file.
    void markStatement();
    void setConstantLookup(ConstantLookup lookup) { m_constants = lookup; }

    std::size_t openFiles() const { return m_files.size(); }
    std::size_t macroCount() const { return m_macros.size(); }
    int tokenLine() const { return m_tokenLine; }
    int tokenColumn() const { return m_tokenColumn; }

    // Test seam for the close failure; nullptr restores fclose.
    void setCloseFunction(CloseFunction close);

private:
    struct FileCloser {
        void operator()(std::FILE* file) const;
    };
    struct PushedChar {
        int32_t ch;
        int32_t column;
        int32_t line;
    };
    struct InputFile {
        std::string name;
        int32_t line = 1;
        int32_t column = 0;
        int32_t statementLine = 0;
        int32_t statementColumn = 0;
        int32_t tokenLine = 1;
        int32_t tokenColumn = 0;
        std::vector<PushedChar> pushBack;
        std::unique_ptr<std::FILE, FileCloser> file;
    };
    struct Macro {
        std::string name;
        std::string body;
    };
    // A macro whose body is still being read: its end marker is the entry at
    // index bufferSize of the push-back buffer of file number depth.
    struct Expansion {
        std::size_t macro;
        std::size_t depth;
        std::size_t bufferSize;
    };

    int readChar();
    bool pushBack(int ch);
    int scan(TokenValue& value);
    int scanWord(int first, TokenValue& value);
    int scanNumber(int first, TokenValue& value);
    int scanString(TokenValue& value);
    bool skipBlockComment();
    bool skipLineComment();
    void setTokenPosition();

    bool openFile(const std::string& name);
    bool closeTop();
    bool readDefine();
    bool expand(std::size_t macro);
    bool isExpanding(std::size_t macro);
    std::size_t findMacro(const std::string& name) const;

    std::vector<std::string> m_prefixes;
    std::vector<InputFile> m_files;
    std::vector<Macro> m_macros;
    std::unordered_map<std::string, std::size_t> m_macroIndex;
    std::vector<Expansion> m_expanding;
    bool m_expansion = true;
    ConstantLookup m_constants = nullptr;
    CloseFunction m_close;
    int m_tokenLine = 0;
    int m_tokenColumn = 0;
};

// The process-wide lexer of the description loader.
Lexer& lexer();

} // namespace engine
