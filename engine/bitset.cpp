#include "bitset.h"

#include "listing.h"
#include "protocol.h"
#include "tree.h"

namespace engine {

namespace {
constexpr const char* kMisaligned =
    "TSETr :: encode components with length attribute must be byte-alligned";
}

TSet::TSet(TProtocol* protocol, int id, int tagComponentId, std::string text)
    : TConstructed(protocol, SetClass, id, std::move(text)), m_tagId(tagComponentId)
{
}

TSet::~TSet() = default;

int32_t TSet::decode(const uint8_t* data, int32_t length, int32_t* bitPosition,
                     LevelMessage* level, CTree* tree, const TAttribute*)
{
    TProtocol* proto = protocol();
    TDecodeContext* ctx = proto->context();
    detail::ContextGuard guard(proto);
    ctx->depth += m_indent;
    if (level && !m_text.empty())
        heading(level, true);
    detail::BranchOf b(this, tree);
    TComponent* tagComponent = detail::required(proto, m_tagId, "TSet :: encode - can not find tag");
    LevelMessage* current = level;
    bool lastEnd = false;
    for (;;) {
        const int64_t position = *bitPosition;
        if (position >= int64_t(length) * 8)
            break;
        if (ctx->remaining >= 0 &&
            position >= int64_t(ctx->startBit) + int64_t(ctx->remaining) * 8)
            break;
        if (ctx->remaining < 0 && lastEnd)
            break;
        const int32_t value =
            tagComponent->decode(data, length, bitPosition, current, b.branch, nullptr);
        const Part* alternative = detail::selectAlternative(*this, value, b.branch);
        if (alternative) {
            const detail::PartAttributes pa(alternative->attributes.get(), b.branch, false);
            if (TComponent* component = proto->getComponent(alternative->componentId))
                detail::decodePart(proto, component, pa, alternative->attributes.get(), 1, data,
                                   length, bitPosition, current, b.branch,
                                   "TSet :: encode - can not find length");
            lastEnd = pa.end;
        } else if (current) {
            current->addLine(LevelMessage::FullAndShort, "Unexpected component");
            current->markLine(LevelMessage::FullAndShort);
            *bitPosition = detail::unitEnd(proto, *bitPosition, length);
        }
        // An iteration that made no progress would repeat forever.
        if (*bitPosition <= position)
            break;
    }
    return 0;
}

int32_t TSet::encode(uint8_t* buffer, int32_t size, int32_t* bitPosition, CTree* tree,
                     int32_t index)
{
    TProtocol* proto = protocol();
    CTree* branch = detail::branchForEncode(this, tree, index);
    for (const Part& part : m_parts) {
        TComponent* component = proto->getComponent(part.componentId);
        if (!component)
            continue;
        const detail::PartAttributes pa(part.attributes.get(), branch, false);
        int32_t n = branch->GetCountById(part.componentId);
        if (n == 0 && !pa.anyOptional && !pa.encodeOptional)
            n = 1;
        const int32_t selector =
            pa.tag && pa.tag->expression() ? pa.tag->expression()->evaluate(branch) : -1;
        int after = -1;
        for (int32_t k = 0; k < n; ++k) {
            TComponent* tagComponent =
                detail::required(proto, m_tagId, "TSet :: encode - can not find tag");
            const int t = branch->AddComponent(tagComponent, uint32_t(selector));
            tagComponent->encode(buffer, size, bitPosition, branch, t);
            const int entry = detail::entryForEncode(branch, part.componentId, after, pa);
            detail::encodePart(proto, component, pa, 1, buffer, size, bitPosition, branch, entry,
                               "TSet :: encode - can not find length", kMisaligned);
            after = entry;
        }
    }
    return 1;
}

} // namespace engine
