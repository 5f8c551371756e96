#include "leveldump.h"

#include "listing.h"

namespace enginetest {

std::vector<std::string> levelLines(const engine::LevelMessage* level, int n)
{
    std::vector<std::string> out;
    if (!level)
        return out;
    for (const engine::TString* s = level->list(n); s; s = s->getNext()) {
        if (!s->getText())
            continue;
        out.push_back((s->isMarked() ? "!" : "") + std::string(s->getText()));
    }
    return out;
}

} // namespace enginetest
