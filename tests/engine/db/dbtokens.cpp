// Prints the tokens of a description, one a line: token number, value, line and column
// of the last word or string. On an error prints its code, text and macro to stderr
// and exits with 1.
//   dbtokens FILE [INCLUDE_PATH]

#include "db/lexer.h"
#include "error.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s FILE [INCLUDE_PATH]\n", argv[0]);
        return 2;
    }
    engine::Lexer& lx = engine::lexer();
    lx.startLoad(engine::Lexer::splitLoadPath(argv[1]), argc == 3 ? argv[2] : nullptr);
    for (;;) {
        engine::TokenValue v;
        const int token = lx.next(v);
        if (token <= 0)
            break;
        if (token == engine::tok::NUMBER)
            std::printf("%d %u", token, v.number);
        else if (token == engine::tok::STRING)
            std::printf("%d \"%s\"", token, v.text.c_str());
        else if (token == engine::tok::IDENT)
            std::printf("%d %s", token, v.text.c_str());
        else
            std::printf("%d -", token);
        std::printf(" %d %d\n", lx.tokenLine(), lx.tokenColumn());
    }
    const std::string extra = engine::reporter().macroName();
    lx.finishLoad();
    const engine::ReportedError e = engine::reporter().take();
    if (e.code == 0)
        return 0;
    std::fprintf(stderr, "%d %s extra=\"%s\"\n", e.code, e.text.c_str(), extra.c_str());
    return 1;
}
