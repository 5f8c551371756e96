#include "treedump.h"

#include "component.h"
#include "format.h"
#include "protocol.h"
#include "tree.h"

namespace enginetest {

namespace {

void dumpInto(const engine::CTree* tree, std::string& out)
{
    for (int i = 0; i < tree->count(); ++i) {
        if (i > 0)
            out += ',';
        const engine::TComponent* c = tree->GetComponentByTreeId(i);
        if (!c) {
            out += '~';
        } else if (const std::string* name =
                       tree->protocol() ? tree->protocol()->nameOfId(c->id()) : nullptr) {
            out += *name;
        } else {
            out += engine::format("#%d", c->id());
        }
        out += engine::format("=%d", tree->GetValueOfComponentByTreeId(i));
        if (const engine::CTree* b = tree->GetBranchByTreeId(i)) {
            out += '{';
            dumpInto(b, out);
            out += '}';
        }
    }
}

} // namespace

std::string dumpTree(const engine::CTree* tree)
{
    if (!tree)
        return "null";
    std::string out;
    dumpInto(tree, out);
    return out;
}

} // namespace enginetest
