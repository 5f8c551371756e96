#include "bitchoice.h"

#include "listing.h"
#include "protocol.h"
#include "tree.h"

namespace engine {

namespace {
constexpr const char* kMisaligned =
    "TSETr :: encode components with length attribute must be byte-alligned";
}

tChoice::tChoice(TProtocol* protocol, int id, int tagComponentId, std::string text)
    : TConstructed(protocol, ChoiceClass, id, std::move(text)), m_tagId(tagComponentId)
{
}

tChoice::~tChoice() = default;

int32_t tChoice::decode(const uint8_t* data, int32_t length, int32_t* bitPosition,
                        LevelMessage* level, CTree* tree, const TAttribute*)
{
    TProtocol* proto = protocol();
    detail::ContextGuard guard(proto);
    proto->context()->depth += m_indent;
    if (level && !m_text.empty())
        heading(level, false);
    detail::BranchOf b(this, tree);
    TComponent* tagComponent =
        detail::required(proto, m_tagId, "TChoice :: encode - can not find tag");
    const int32_t value =
        tagComponent->decode(data, length, bitPosition, level, b.branch, nullptr);
    const Part* alternative = detail::selectAlternative(*this, value, b.branch);
    TComponent* component = alternative ? proto->getComponent(alternative->componentId) : nullptr;
    if (!alternative) {
        if (level) {
            level->addLine(LevelMessage::FullAndShort, "Unexpected component");
            level->markLine(LevelMessage::FullAndShort);
        }
        *bitPosition = detail::unitEnd(proto, *bitPosition, length);
        return 0;
    }
    if (!component)
        return 0;
    const detail::PartAttributes pa(alternative->attributes.get(), b.branch, false);
    LevelMessage* current = level;
    detail::decodePart(proto, component, pa, alternative->attributes.get(), 1, data, length,
                       bitPosition, current, b.branch,
                       "TChoice :: encode - can not find length");
    return 0;
}

int32_t tChoice::encode(uint8_t* buffer, int32_t size, int32_t* bitPosition, CTree* tree,
                        int32_t index)
{
    TProtocol* proto = protocol();
    CTree* branch = detail::branchForEncode(this, tree, index);
    const Part* chosen = nullptr;
    for (const Part& part : m_parts) {
        if (proto->getComponent(part.componentId) && branch->GetTreeIdById(part.componentId) >= 0) {
            chosen = &part;
            break;
        }
    }
    if (!chosen)
        return 1;
    TComponent* component = proto->getComponent(chosen->componentId);
    const detail::PartAttributes pa(chosen->attributes.get(), branch, false);
    const int32_t selector =
        pa.tag && pa.tag->expression() ? pa.tag->expression()->evaluate(branch) : -1;
    TComponent* tagComponent =
        detail::required(proto, m_tagId, "TChoice :: encode - can not find tag");
    const int t = branch->AddComponent(tagComponent, uint32_t(selector));
    tagComponent->encode(buffer, size, bitPosition, branch, t);
    const int entry = detail::entryForEncode(branch, chosen->componentId, -1, pa);
    detail::encodePart(proto, component, pa, 1, buffer, size, bitPosition, branch, entry,
                       "TChoice :: encode - can not find length", kMisaligned);
    return 1;
}

} // namespace engine
