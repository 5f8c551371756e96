#pragma once

// Token numbers of the description language, shared by the lexer and the grammar.
// Keyword i of the list (from 0) is token 257 + i; the list order is the lookup order.

#include <array>
#include <cstdint>
#include <string_view>

// X(name, text): the grammar declares each keyword as TOK_<name> and checks the numbers:
//   #define CHECK(name, text) static_assert(TOK_##name == engine::tok::name);
//   ZR_DB_KEYWORDS(CHECK)
#define ZR_DB_KEYWORDS(X)                                                                      \
    X(APPLICATION, "APPLICATION") X(CHOICE, "CHOICE") X(COMPONENTS, "COMPONENTS")              \
    X(CONST, "CONST") X(CONSTRUCTOR, "CONSTRUCTOR") X(CONTAINER, "CONTAINER")                  \
    X(CONTEXT, "CONTEXT") X(DEC, "DEC") X(DECODE_LENGTH, "DECODE_LENGTH")                      \
    X(DEFAULT, "DEFAULT") X(ENCODE_VALUE, "ENCODE_VALUE") X(END, "END")                        \
    X(END_OF_PARAMETER, "END_OF_PARAMETER") X(END_PROTOCOL, "END_PROTOCOL") X(FIELD, "FIELD")  \
    X(FIXED, "FIXED") X(HEX, "HEX") X(ID, "ID") X(ISUP, "ISUP") X(LENGTH, "LENGTH")            \
    X(MAP, "MAP") X(MAX_LENGTH, "MAX_LENGTH") X(MESSAGE, "MESSAGE") X(MULTIPLE, "MULTIPLE")    \
    X(NAME, "NAME") X(NO, "NO") X(NUMBER_OF, "NUMBER_OF") X(OF, "OF") X(OPTIONAL, "OPTIONAL")  \
    X(PARAMETER, "PARAMETER") X(PARAMETER_LENGTH, "PARAMETER_LENGTH")                          \
    X(PRIMITIVE, "PRIMITIVE") X(PRIVATE, "PRIVATE") X(PROMPT, "PROMPT")                        \
    X(PROTOCOL, "PROTOCOL") X(SCCP, "SCCP") X(SEQUENCE, "SEQUENCE") X(SHORT, "SHORT")          \
    X(SINGLE_STRING, "SINGLE_STRING") X(SIZE, "SIZE") X(SPACED, "SPACED")                      \
    X(KW_STRING, "STRING") X(TAG, "TAG") X(TCAP, "TCAP") X(TEXT, "TEXT") X(TYPE, "TYPE")       \
    X(UNIVERSAL, "UNIVERSAL") X(VARIABLE, "VARIABLE") X(YES, "YES") X(MTP2, "MTP2")            \
    X(MTP3, "MTP3") X(SNT, "SNT") X(SNM, "SNM") X(RUNAME, "RUNAME") X(ENGNAME, "ENGNAME")      \
    X(DSS1_LEVEL2, "DSS1_LEVEL2") X(DSS1_LEVEL3, "DSS1_LEVEL3") X(PROTOCOL_ID, "PROTOCOL_ID")  \
    X(TABLESTRING, "TABLESTRING") X(APPEND, "APPEND") X(REPLACE, "REPLACE") X(HUP, "HUP")      \
    X(ERROR, "ERROR") X(HELP_ID, "HELP_ID") X(INAP, "INAP") X(MUP, "MUP")                      \
    X(ABISL3, "AbisL3") X(ENCODE_OPTIONAL, "ENCODE_OPTIONAL")                                  \
    X(DEFAULT_VALUE, "DEFAULT_VALUE") X(HASH_INCLUDE, "#include") X(CONDITION, "CONDITION")    \
    X(INSTANCE, "INSTANCE") X(ENDINSTANCE, "ENDINSTANCE") X(SPA, "SPA") X(SPB, "SPB")          \
    X(IN, "IN") X(OUT, "OUT") X(FROM, "FROM") X(TO, "TO") X(DELAY, "DELAY") X(ON, "ON")        \
    X(ARRIVE, "ARRIVE") X(GOTO, "GOTO") X(SWITCH, "SWITCH") X(ENDSWITCH, "ENDSWITCH")          \
    X(COMMENT, "COMMENT") X(SAVETO, "SAVETO") X(HASH_DEFINE, "#define")                        \
    X(INITIALIZATIONS, "INITIALIZATIONS") X(SIGNALS, "SIGNALS") X(SIGNAL, "SIGNAL")            \
    X(VALUE, "VALUE") X(TIMER, "TIMER") X(START, "START") X(EXPIRE, "EXPIRE")                  \
    X(CANCEL, "CANCEL") X(HALT, "HALT") X(PASS, "PASS") X(FAIL, "FAIL") X(ASN, "ASN")          \
    X(INTEGER, "INTEGER") X(OCTET_STRING, "OCTET_STRING") X(IMPLICIT, "IMPLICIT")              \
    X(EXPLICIT, "EXPLICIT") X(EMPTY, "EMPTY") X(V5, "V5") X(LAPV5, "LAPV5") X(CASE, "CASE")    \
    X(MESSAGE_LENGTH, "MESSAGE_LENGTH")                                                        \
    X(SET_CURRENT_CALL_REFERENCE, "SET_CURRENT_CALL_REFERENCE") X(ABISOM, "AbisOM")            \
    X(LR, "LR") X(RL, "RL") X(TEST, "TEST") X(CONTAINER_VALUE, "CONTAINER_VALUE")              \
    X(FORWARD, "FORWARD") X(SET, "SET") X(GET_LAPV5_INFO, "GET_LAPV5_INFO") X(LLC, "LLC")      \
    X(MAC, "MAC") X(IP, "IP") X(TCP, "TCP") X(UDP, "UDP") X(FORMAT, "FORMAT")                  \
    X(NONE, "NONE") X(COLUMN, "COLUMN") X(NEW_LEVEL, "NEW_LEVEL")                              \
    X(SEPARATED_BY, "SEPARATED_BY") X(INAPNT, "INAPNT") X(USER_LAYER_ID, "USER_LAYER_ID")      \
    X(INDENT, "INDENT") X(MAPNT, "MAPNT")

// X(name, number, text): the tokens after the keywords.
#define ZR_DB_VALUE_TOKENS(X)                                                                  \
    X(NUMBER, 389, "NUMBER") X(STRING, 390, "STRING") X(IDENT, 391, "IDENT")                   \
    X(EQ, 392, "==") X(NE, 393, "!=")

namespace engine::tok {

#define ZR_DB_KEYWORD_ENUM(name, text) name,
#define ZR_DB_VALUE_ENUM(name, number, text) name = number,
enum Token : int32_t {
    EndOfInput = 0,
    Error = -1,
    BeforeFirstKeyword = 256,
    ZR_DB_KEYWORDS(ZR_DB_KEYWORD_ENUM) AfterLastKeyword,
    ZR_DB_VALUE_TOKENS(ZR_DB_VALUE_ENUM)
};
#undef ZR_DB_KEYWORD_ENUM
#undef ZR_DB_VALUE_ENUM

constexpr int32_t kFirstKeyword = BeforeFirstKeyword + 1;
constexpr int32_t kKeywordCount = AfterLastKeyword - kFirstKeyword;

#define ZR_DB_KEYWORD_TEXT(name, text) std::string_view(text),
inline constexpr std::array<std::string_view, kKeywordCount> kKeywordTexts = {
    ZR_DB_KEYWORDS(ZR_DB_KEYWORD_TEXT)};
#undef ZR_DB_KEYWORD_TEXT

static_assert(kKeywordCount == 132);
static_assert(kFirstKeyword == 257 && AfterLastKeyword == NUMBER);
static_assert(KW_STRING == 298 && HASH_INCLUDE == 326 && HASH_DEFINE == 344 && MAPNT == 388);

// The keyword's text, or an empty view for a token that is not a keyword.
constexpr std::string_view keywordText(int32_t token)
{
    if (token < kFirstKeyword || token >= AfterLastKeyword)
        return {};
    return kKeywordTexts[static_cast<std::size_t>(token - kFirstKeyword)];
}

} // namespace engine::tok
