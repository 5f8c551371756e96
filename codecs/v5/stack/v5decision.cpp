#include "v5.h"

#include "v5filter.h"
#include "v5protocols.h"

#include "error.h"
#include "layer.h"
#include "tree.h"

#include <array>

namespace v5 {

using engine::TLayerNode;

int32_t V5::FilterMessage(const uint8_t* data, int32_t length, const V5FilterData* settings,
                          TLayerNode* layers)
{
    if (!settings || length < 0 || (!data && length > 0))
        throw engine::TError(0, "V5 FILTER", "Invalid arguments");
    if (!settings->enabled)
        return 1;
    std::unique_ptr<TLayerNode> own;
    if (!layers) {
        TLayerNode* made = nullptr;
        engine::CTree* tree = nullptr;
        Decode(data, length, nullptr, &tree, nullptr, &made);
        own.reset(made);
        layers = made;
    }
    if (!layers)
        return 1;

    TLayerNode* l3Node = layers->find(L3);
    if (!l3Node)
        return settings->lapv5ListActive ? (settings->showLayer2 ? 1 : 0) : 1;

    int32_t type = -1;
    const V5L3Protocol* l3 = layer3();
    if (l3 && l3->mtype() && l3Node->getTree())
        type = l3Node->getTree()->GetValueOfComponentById(l3->mtype()->id());
    const V5FilterData::GroupIndex g = V5FilterData::groupOfType(type);
    const V5FilterData::MessageGroup& group = settings->groups[g];
    // A type past the switches counts as switched off.
    const bool on = type < 0 ? true
                             : type < V5FilterData::kMessageTypes ? group.switches[std::size_t(type)] != 0
                                                                  : false;
    bool verdict = on || !group.active;
    if (settings->lapv5ListActive && !settings->lapv5Switches[std::size_t(g)])
        verdict = false;
    return verdict ? 1 : 0;
}

} // namespace v5
