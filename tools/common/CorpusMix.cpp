/*
 * Keeps mixes in the order added and finds one by exact name, the first of any duplicates.
 */
#include "CorpusMix.h"

namespace zrtool {

bool MixRegistry::add(Mix mix)
{
    m_mixes.push_back(std::move(mix));
    return true;
}

// The result points into the vector, so a later add() may invalidate it.
const Mix* MixRegistry::find(std::string_view name) const
{
    for (const Mix& m : m_mixes) {
        if (m.name == name)
            return &m;
    }
    return nullptr;
}

} // namespace zrtool
