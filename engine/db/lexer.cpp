#include "lexer.h"

#include "error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

namespace engine {

namespace {

constexpr int kEndOfFile = -1;

constexpr int kErrOpen = 7001;
constexpr int kErrClose = 7002;
constexpr int kErrMemory = 7003;
constexpr int kErrSymbol = 7005;
constexpr int kErrIdentifierLong = 7007;
constexpr int kErrStringLong = 7008;
constexpr int kErrLineInString = 7009;
constexpr int kErrEofInString = 7010;
constexpr int kErrEofInComment = 7011;
constexpr int kErrLinkedIdentifier = 7013;
constexpr int kErrHexExpected = 7014;
constexpr int kErrNumberBig = 7015;
constexpr int kErrTooManyNames = 7016;
constexpr int kErrTabInString = 7025;
constexpr int kErrSyntax = 7026;

bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isHexDigit(int c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isWordStart(int c) { return isLetter(c) || c == '_' || c == '#'; }
bool isWordChar(int c) { return isWordStart(c) || isDigit(c); }
int upper(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

bool pending() { return reporter().pending() != 0; }

// Reports code and gives the error token, so a scan step can end with one return.
int fail(int code)
{
    reporter().report(code);
    return tok::Error;
}

int keywordToken(std::string_view word)
{
    static const std::unordered_map<std::string_view, int> table = [] {
        std::unordered_map<std::string_view, int> t;
        for (int i = 0; i < tok::kKeywordCount; ++i)
            t.emplace(tok::kKeywordTexts[static_cast<std::size_t>(i)], tok::kFirstKeyword + i);
        return t;
    }();
    const auto it = table.find(word);
    return it == table.end() ? 0 : it->second;
}

// Opens a regular file for reading without ever blocking on a FIFO or device.
std::FILE* openRegularFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "r");
    if (!file)
        ::close(fd);
    return file;
}

int closeWithFclose(std::FILE* file) { return std::fclose(file); }

} // namespace

void Lexer::FileCloser::operator()(std::FILE* file) const
{
    if (file)
        std::fclose(file);
}

Lexer::Lexer() : m_close(closeWithFclose) {}

Lexer::~Lexer() = default;

void Lexer::setCloseFunction(CloseFunction close) { m_close = close ? close : closeWithFclose; }

LoadPath Lexer::splitLoadPath(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {std::string(), std::string(path)};
    return {std::string(path.substr(0, slash + 1)), std::string(path.substr(slash + 1))};
}

void Lexer::startLoad(const LoadPath& path, const char* includePath)
{
    finishLoad();
    m_expansion = true;
    reporter().clearMacroName();
    reporter().setCurrentFile(path.fileName);
    try {
        m_prefixes.push_back(path.directory);
        if (includePath) {
            std::string_view rest(includePath);
            while (m_prefixes.size() < kPrefixSlots) {
                const std::size_t semicolon = rest.find(';');
                m_prefixes.emplace_back(rest.substr(0, semicolon));
                if (semicolon == std::string_view::npos)
                    break;
                rest.remove_prefix(semicolon + 1);
            }
        }
        openFile(path.fileName);
    } catch (const std::bad_alloc&) {
        reporter().report(kErrMemory);
    }
}

void Lexer::finishLoad()
{
    while (!m_files.empty())
        closeTop();
    m_prefixes.clear();
    m_expanding.clear();
    m_tokenLine = 0;
    m_tokenColumn = 0;
    reporter().setCurrentDbLine(0);
}

void Lexer::markStatement()
{
    if (m_files.empty())
        return;
    InputFile& f = m_files.back();
    f.statementLine = f.line;
    f.statementColumn = f.column;
    reporter().setCurrentDbLine(f.statementLine);
}

int Lexer::readChar()
{
    InputFile& f = m_files.back();
    if (!f.pushBack.empty()) {
        const PushedChar p = f.pushBack.back();
        f.pushBack.pop_back();
        f.line = p.line;
        f.column = p.column;
        return p.ch;
    }
    int c = std::getc(f.file.get());
    if (c == EOF)
        return kEndOfFile;
    if (c == '\r') {
        const int after = std::getc(f.file.get());
        if (after == '\n')
            c = '\n';
        else if (after != EOF)
            std::ungetc(after, f.file.get());
    }
    if (c == '\n') {
        ++f.line;
        f.column = 0;
    } else {
        ++f.column;
    }
    return c;
}

bool Lexer::pushBack(int ch)
{
    if (ch == kEndOfFile)
        return true;
    InputFile& f = m_files.back();
    if (f.pushBack.size() >= kMaxPushBack) {
        reporter().report(kErrStringLong);
        return false;
    }
    f.pushBack.push_back({ch, f.column, f.line});
    if (ch == '\n') {
        --f.line;
        f.column = 0;
    } else {
        --f.column;
    }
    return true;
}

void Lexer::setTokenPosition()
{
    InputFile& f = m_files.back();
    f.tokenLine = f.line;
    f.tokenColumn = f.column;
    m_tokenLine = f.line;
    m_tokenColumn = f.column;
    reporter().setTokenPosition(f.line, f.column);
}

int Lexer::scan(TokenValue& value)
{
    for (;;) {
        if (pending())
            return tok::Error;
        const int c = readChar();
        switch (c) {
        case kEndOfFile:
            return tok::EndOfInput;
        case ' ':
        case '\t':
        case '\n':
        case 0:
            continue;
        case '!':
        case '=': {
            const int after = readChar();
            if (after == '=')
                return c == '!' ? tok::NE : tok::EQ;
            return pushBack(after) ? c : tok::Error;
        }
        case '%': case '&': case '(': case ')': case '*': case '+': case ',': case '-':
        case ':': case ';': case '<': case '>': case '[': case ']': case '^': case '{':
        case '|': case '}': case '.':
            return c;
        case '/': {
            const int after = readChar();
            if (after == '*') {
                if (!skipBlockComment())
                    return tok::Error;
                continue;
            }
            if (after == '/') {
                if (!skipLineComment())
                    return tok::EndOfInput;
                continue;
            }
            return pushBack(after) ? c : tok::Error;
        }
        case '"':
            return scanString(value);
        default:
            if (isDigit(c))
                return scanNumber(c, value);
            if (isWordStart(c))
                return scanWord(c, value);
            return fail(kErrSymbol);
        }
    }
}

// The opener's star counts, so "/*/" is a whole comment.
bool Lexer::skipBlockComment()
{
    int previous = '*';
    for (;;) {
        const int c = readChar();
        if (c == kEndOfFile) {
            reporter().report(kErrEofInComment);
            return false;
        }
        if (previous == '*' && c == '/')
            return true;
        previous = c;
    }
}

// False when the file ends inside the comment: that ends the input.
bool Lexer::skipLineComment()
{
    for (;;) {
        const int c = readChar();
        if (c == kEndOfFile)
            return false;
        if (c == '\n')
            return true;
    }
}

int Lexer::scanNumber(int first, TokenValue& value)
{
    uint64_t base = 10;
    int c = first;
    if (c == '0') {
        const int after = readChar();
        if (after == 'x' || after == 'X') {
            base = 16;
            c = readChar();
            if (!isHexDigit(c))
                return fail(kErrHexExpected);
        } else if (!pushBack(after)) {
            return tok::Error;
        }
    }
    uint64_t number = 0;
    for (;; c = readChar()) {
        const int u = upper(c);
        uint64_t digit;
        if (isDigit(u)) {
            digit = static_cast<uint64_t>(u - '0');
        } else if (u >= 'A' && u <= 'F') {
            if (base != 16)
                return fail(kErrSymbol);
            digit = static_cast<uint64_t>(u - 'A' + 10);
        } else {
            break;
        }
        number = number * base + digit;
        if (number > UINT32_MAX)
            return fail(kErrNumberBig);
    }
    if (!pushBack(c))
        return tok::Error;
    value.number = static_cast<uint32_t>(number);
    return tok::NUMBER;
}

int Lexer::scanString(TokenValue& value)
{
    setTokenPosition();
    std::string text;
    for (;;) {
        int c = readChar();
        switch (c) {
        case kEndOfFile:
            return fail(kErrEofInString);
        case '"':
            value.text = std::move(text);
            return tok::STRING;
        case '\n':
            return fail(kErrLineInString);
        case '\t':
            return fail(kErrTabInString);
        case 0:
            continue;
        case '\\':
            c = readChar();
            if (c == kEndOfFile)
                return fail(kErrEofInString);
            if (c != '"' && c != '\\')
                return fail(kErrSymbol);
            break;
        default:
            break;
        }
        if (text.size() == kMaxString)
            return fail(kErrStringLong);
        text.push_back(static_cast<char>(c));
    }
}

int Lexer::scanWord(int first, TokenValue& value)
{
    setTokenPosition();
    std::string word(1, static_cast<char>(first));
    int after = readChar();
    for (; isWordChar(after); after = readChar()) {
        if (word.size() == kMaxIdentifier)
            return fail(kErrIdentifierLong);
        word.push_back(static_cast<char>(after));
    }
    if (const int keyword = keywordToken(word)) {
        return pushBack(after) ? keyword : tok::Error;
    }
    uint32_t constant = 0;
    if (m_constants && m_constants(word, constant)) {
        value.number = constant;
        return pushBack(after) ? tok::NUMBER : tok::Error;
    }
    if (after == '.') {
        const int linked = readChar();
        if (!isLetter(linked) && linked != '_')
            return fail(kErrLinkedIdentifier);
        if (!pushBack(linked) || !pushBack(after))
            return tok::Error;
    } else if (!pushBack(after)) {
        return tok::Error;
    }
    value.text = std::move(word);
    return tok::IDENT;
}

bool Lexer::openFile(const std::string& name)
{
    // The error text names the file as it was asked for, whichever candidate failed.
    reporter().setCurrentFile(name);
    if (m_files.size() >= kMaxOpenFiles) {
        reporter().report(kErrOpen);
        return false;
    }
    std::unique_ptr<std::FILE, FileCloser> file;
    for (std::size_t slot = 0; slot < m_prefixes.size() && !file; ++slot) {
        if (slot > 0 && m_prefixes[slot].empty())
            continue;
        file.reset(openRegularFile(m_prefixes[slot] + name));
    }
    if (!file) {
        reporter().report(kErrOpen);
        return false;
    }
    InputFile record;
    record.name = name;
    record.file = std::move(file);
    m_files.push_back(std::move(record));
    m_files.back().pushBack.reserve(16);
    m_tokenLine = m_files.back().tokenLine;
    m_tokenColumn = m_files.back().tokenColumn;
    reporter().setTokenPosition(m_tokenLine, m_tokenColumn);
    reporter().setCurrentDbLine(0);
    return true;
}

// True when the closed file was the last one open.
bool Lexer::closeTop()
{
    InputFile& f = m_files.back();
    if (m_close(f.file.release()) != 0)
        reporter().report(kErrClose);
    const std::size_t depth = m_files.size();
    while (!m_expanding.empty() && m_expanding.back().depth == depth)
        m_expanding.pop_back();
    m_files.pop_back();
    if (m_files.empty())
        return true;
    // The including file's name and positions are current again.
    const InputFile& t = m_files.back();
    reporter().setCurrentFile(t.name);
    m_tokenLine = t.tokenLine;
    m_tokenColumn = t.tokenColumn;
    reporter().setTokenPosition(t.tokenLine, t.tokenColumn);
    reporter().setCurrentDbLine(t.statementLine);
    return false;
}

std::size_t Lexer::findMacro(const std::string& name) const
{
    const auto it = m_macroIndex.find(name);
    return it == m_macroIndex.end() ? m_macros.size() : it->second;
}

// The rest of the line after "#define NAME", leading blanks and tabs skipped.
bool Lexer::readDefine()
{
    TokenValue name;
    const int token = scan(name);
    if (token == tok::Error)
        return false;
    if (token != tok::IDENT) {
        reporter().report(kErrSyntax);
        return false;
    }
    int c = readChar();
    while (c == ' ' || c == '\t')
        c = readChar();
    std::string body;
    for (; c != '\n' && c != kEndOfFile && c != 0; c = readChar()) {
        if (body.size() == kMaxMacroBody) {
            reporter().report(kErrStringLong);
            return false;
        }
        body.push_back(static_cast<char>(c));
    }
    if (!pushBack(c))
        return false;
    const std::size_t index = findMacro(name.text);
    if (index < m_macros.size()) {
        m_macros[index].body = std::move(body);
        return true;
    }
    if (m_macros.size() == kMaxMacros) {
        reporter().report(kErrTooManyNames);
        return false;
    }
    m_macroIndex.emplace(name.text, m_macros.size());
    m_macros.push_back({std::move(name.text), std::move(body)});
    return true;
}

// Expansions whose end marker has been read are over; the newest ends first.
bool Lexer::isExpanding(std::size_t macro)
{
    while (!m_expanding.empty()) {
        const Expansion& e = m_expanding.back();
        if (e.depth <= m_files.size() && m_files[e.depth - 1].pushBack.size() > e.bufferSize)
            break;
        m_expanding.pop_back();
    }
    for (const Expansion& e : m_expanding) {
        if (e.macro == macro)
            return true;
    }
    return false;
}

// The body is read next as input; a byte 0 ends it.
bool Lexer::expand(std::size_t macro)
{
    const Macro& m = m_macros[macro];
    if (isExpanding(macro)) {
        reporter().setMacroName(m.name);
        reporter().report(kErrSyntax);
        return false;
    }
    reporter().setMacroName(m.name);
    InputFile& f = m_files.back();
    if (f.pushBack.size() + m.body.size() + 1 > kMaxPushBack) {
        reporter().report(kErrStringLong);
        return false;
    }
    m_expanding.push_back({macro, m_files.size(), f.pushBack.size()});
    pushBack(0);
    for (auto it = m.body.rbegin(); it != m.body.rend(); ++it)
        pushBack(static_cast<unsigned char>(*it));
    return true;
}

int Lexer::next(TokenValue& value)
{
    try {
        for (;;) {
            if (m_files.empty())
                return pending() ? tok::Error : tok::EndOfInput;
            value = TokenValue();
            const int token = scan(value);
            switch (token) {
            case tok::EndOfInput: {
                const bool last = closeTop();
                if (pending())
                    return tok::Error;
                if (last)
                    return tok::EndOfInput;
                continue;
            }
            case tok::HASH_INCLUDE: {
                TokenValue name;
                const int operand = scan(name);
                if (operand == tok::Error)
                    return tok::Error;
                if (operand != tok::STRING)
                    return fail(kErrSyntax);
                if (!openFile(name.text))
                    return tok::Error;
                continue;
            }
            case tok::HASH_DEFINE:
                if (!readDefine())
                    return tok::Error;
                continue;
            case tok::IDENT:
                if (m_expansion) {
                    const std::size_t macro = findMacro(value.text);
                    if (macro < m_macros.size()) {
                        if (!expand(macro))
                            return tok::Error;
                        continue;
                    }
                }
                return token;
            default:
                return token;
            }
        }
    } catch (const std::bad_alloc&) {
        value = TokenValue();
        return fail(kErrMemory);
    }
}

Lexer& lexer()
{
    static Lexer instance;
    return instance;
}

} // namespace engine
