// Loading a generated 3000-line description (fields with value tables, containers,
// parameters, messages, macros and one include) into the recording test stack, and the
// lexer alone over the same text. ZR_BENCH_SMALL=1 generates 300 lines.

#include "db/lexer.h"
#include "db/loaddb.h"
#include "error.h"
#include "recstack.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

bool smallRun()
{
    const char* v = std::getenv("ZR_BENCH_SMALL");
    return v && std::strcmp(v, "1") == 0;
}

void writeText(const std::string& path, const std::string& text)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (std::fwrite(text.data(), 1, text.size(), f) != text.size())
        std::abort();
    std::fclose(f);
}

// Twelve lines per unit and comment lines up to the count, in one protocol block; the units' names, parameter ids
// and message types count from 1.
std::string description(int lines)
{
    std::string d = "#include \"bench-common.db\"\n"
                    "PROTOCOL ISUP \"ISUP\" ENGNAME \"ISUP bench\" PROTOCOL_ID 2\n"
                    "  CONST MT_ONE = 1 MT_TWO = 2 END\n";
    const int units = (lines - 4) / 12;
    for (int i = 1; i <= units; ++i) {
        const std::string n = std::to_string(i);
        d += "  FIELD SHORT: YES NAME: F" + n + " TEXT: \"Field " + n + "\" LENGTH: OCTET\n"
             "    TYPE: STRING HEX = MT_ONE: \"one\" = MT_TWO: \"two\"\n"
             "    = 3: \"three\" = 4: \"four\" = 5: \"five\"\n"
             "    > 5: \"other\" ERROR END\n"
             "  FIELD SHORT: NO NAME: G" + n + " TEXT: \"Nibble " + n + "\" LENGTH: NIBBLE TYPE: DEC END\n"
             "  FIELD SHORT: NO NAME: H" + n + " TEXT: \"Cause " + n + "\" INDENT: 2 LENGTH: 4\n"
             "    TYPE: DEC TABLESTRING: 1 [APPEND \"cause=\"] END\n"
             "  CONTAINER NAME: C" + n + " TEXT: \"Container " + n + "\" COMPONENTS:\n"
             "    F" + n + "; G" + n + " [OPTIONAL(F" + n + " == 1)]; H" + n + "; END\n"
             "  PARAMETER : FIXED ID: " + n + " NAME: P" + n + " TEXT: \"Parameter " + n + "\"\n"
             "    COMPONENTS: C" + n + "; END\n"
             "  MESSAGE ID: " + n + " FIXED: P" + n + "; OPTIONAL: C" + n + "; END\n";
    }
    for (int i = 4 + units * 12; i < lines; ++i)
        d += "  // filler\n";
    d += "END_PROTOCOL\n";
    return d;
}

// The generated description in a private temporary directory, removed at exit.
struct Files {
    std::string dir;
    std::string main;
    std::string common;

    Files()
    {
        char pattern[] = "/tmp/zrdbbench.XXXXXX";
        const char* d = mkdtemp(pattern);
        if (!d)
            std::abort();
        dir = d;
        main = dir + "/bench.db";
        common = dir + "/bench-common.db";
        writeText(common, "#define OCTET 8\n#define NIBBLE 4\n");
        writeText(main, description(smallRun() ? 300 : 3000));
    }
    ~Files()
    {
        std::remove(main.c_str());
        std::remove(common.c_str());
        rmdir(dir.c_str());
    }
};

const Files& files()
{
    static const Files f;
    return f;
}

void BM_LoadDB_3000Lines(benchmark::State& state)
{
    const std::string& path = files().main;
    for (auto _ : state) {
        auto stack = std::make_unique<dbtest::RecordingStack>();
        try {
            engine::LoadDB(path.c_str(), stack.get(), 0, nullptr);
        } catch (const engine::TError& e) {
            state.SkipWithError(e.what());
            break;
        }
        benchmark::DoNotOptimize(stack->log.data());
        state.PauseTiming();
        stack.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadDB_3000Lines)->Unit(benchmark::kMillisecond);

void BM_Lex_3000Lines(benchmark::State& state)
{
    const std::string& path = files().main;
    engine::Lexer& lx = engine::lexer();
    for (auto _ : state) {
        engine::reporter().take();
        lx.startLoad(engine::Lexer::splitLoadPath(path), nullptr);
        int tokens = 0;
        engine::TokenValue v;
        while (lx.next(v) > 0)
            ++tokens;
        lx.finishLoad();
        if (engine::reporter().take().code != 0) {
            state.SkipWithError("lexer error");
            break;
        }
        benchmark::DoNotOptimize(tokens);
    }
}
BENCHMARK(BM_Lex_3000Lines)->Unit(benchmark::kMillisecond);

} // namespace
