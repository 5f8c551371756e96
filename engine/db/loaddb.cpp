#include "loaddb.h"

#include "construct.h"
#include "error.h"
#include "lexer.h"
#include "stack.h"

#include <new>
#include <optional>

namespace engine {

namespace {

bool g_busy = false;

// Marks the loader busy and, on every exit, leaves no open file and no load state.
class LoadScope {
public:
    LoadScope() { g_busy = true; }
    ~LoadScope()
    {
        lexer().finishLoad();
        db::construction().finishLoad();
        g_busy = false;
    }
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;
};

} // namespace

bool loadInProgress() { return g_busy; }

TDBInfo LoadDB(const char* path, TProtocolStack* stack, int skipIfLoaded,
               const char* includePath)
{
    if (g_busy)
        throw TError(0, "LoadDB", "description load already in progress");
    const LoadPath split = Lexer::splitLoadPath(path ? path : "");
    if (skipIfLoaded && stack && stack->IsProtocolLoaded(split.fileName.c_str()))
        return TDBInfo();

    const LoadScope scope;
    db::Construction& c = db::construction();
    reporter().take();
    c.startLoad(stack);
    lexer().startLoad(split, includePath);
    if (!reporter().pending())
        db::parseDescription();

    if (reporter().pending()) {
        std::optional<TError> caught = std::move(c.caught);
        const std::string macro = reporter().macroName();
        lexer().finishLoad();
        const ReportedError e = reporter().take();
        if (caught)
            throw TError(caught->code(), caught->where(), caught->what(), caught->data(),
                         macro.c_str());
        throw TError(1, "parser", e.text.c_str(), e.code, macro.c_str());
    }
    TDBInfo info;
    info.runame = c.runame;
    info.engname = c.engname;
    info.protocolId = c.currentProtocolId;
    return info;
}

} // namespace engine
