#include "container.h"

#include "error.h"
#include "format.h"
#include "listing.h"
#include "protocol.h"
#include "tree.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace detail {

BranchOf::BranchOf(TComponent* component, CTree* given)
{
    if (!given) {
        scratch = std::make_unique<CTree>(component->protocol());
        given = scratch.get();
    }
    tree = given;
    index = tree->AddComponent(component, 0);
    branch = tree->CreateBranchByTreeId(index);
}

ContextGuard::ContextGuard(TProtocol* protocol)
    : m_protocol(protocol), m_bitOrder(protocol->bitOrder()),
      m_depth(protocol->context()->depth), m_remaining(protocol->context()->remaining),
      m_startBit(protocol->context()->startBit)
{
}

ContextGuard::~ContextGuard()
{
    m_protocol->setBitOrder(m_bitOrder);
    TDecodeContext* c = m_protocol->context();
    c->depth = m_depth;
    c->remaining = m_remaining;
    c->startBit = m_startBit;
}

PartAttributes::PartAttributes(const TAttribute* list, const CTree* tree, bool evaluate)
{
    for (const TAttribute* a = list; a; a = a->next()) {
        switch (a->kind()) {
        case TAttribute::Multiple:
            if (!multiple)
                multiple = a;
            break;
        case TAttribute::Optional:
            anyOptional = true;
            if (!a->expression())
                plainOptional = true;
            else if (evaluate && a->expression()->evaluate(tree) == 0)
                presentFalse = true;
            break;
        case TAttribute::EncodeOptional:
            encodeOptional = true;
            if (a->expression())
                encodeOptionalExpr = a->expression();
            break;
        case TAttribute::EncodeValue:
            if (!encodeValue)
                encodeValue = a->expression();
            break;
        case TAttribute::DefaultValue:
            if (!defaultValue)
                defaultValue = a->expression();
            break;
        case TAttribute::Tag:
            if (!tag)
                tag = a;
            break;
        case TAttribute::LengthIdent:
            if (!lengthIdent && !lengthExpr)
                lengthIdent = a;
            break;
        case TAttribute::LengthExpr:
            if (!lengthIdent && !lengthExpr)
                lengthExpr = a;
            break;
        case TAttribute::TableString: tableString = a; break;
        case TAttribute::NewLevel:
            if (!newLevel)
                newLevel = a;
            break;
        case TAttribute::End: end = true; break;
        default: break;
        }
    }
}

void setEndFlag(TProtocol* protocol, int32_t position)
{
    TDecodeContext* c = protocol->context();
    c->endFlag = (int64_t(position) - c->startBit) / 8 >= c->remaining ? 1 : 0;
}

TComponent* required(TProtocol* protocol, int id, const char* text)
{
    TComponent* c = protocol->getComponent(id);
    if (!c)
        throw TError(0, "Codec internal error", text);
    return c;
}



void decodePart(TProtocol* protocol, TComponent* component, const PartAttributes& pa,
                const TAttribute* attributes, int32_t count, const uint8_t* data, int32_t length,
                int32_t* bitPosition, LevelMessage*& level, CTree* branch,
                const char* lengthMissing)
{
    TDecodeContext* ctx = protocol->context();
    const bool hasLength = pa.lengthIdent || pa.lengthExpr;
    int32_t unit = 0;
    if (pa.lengthIdent) {
        TComponent* lengthComponent =
            required(protocol, pa.lengthIdent->componentId(), lengthMissing);
        unit = lengthComponent->decode(data, length, bitPosition, level, branch, nullptr);
    } else if (pa.lengthExpr) {
        unit = pa.lengthExpr->expression() ? pa.lengthExpr->expression()->evaluate(branch) : 0;
    }
    const int32_t savedRemaining = ctx->remaining;
    const int32_t savedStart = ctx->startBit;
    const int32_t partStart = *bitPosition;
    if (hasLength) {
        ctx->remaining = unit;
        ctx->startBit = partStart;
    }
    for (int32_t r = 0; r < count; ++r) {
        if (pa.newLevel && level) {
            level = level->nextLevel();
            level->setTitle(pa.newLevel->text().c_str());
        }
        setEndFlag(protocol, *bitPosition);
        const int32_t result =
            component->decode(data, length, bitPosition, level, branch, attributes);
        setEndFlag(protocol, *bitPosition);
        if (pa.tableString && level)
            level->setColumnValue(&pa.tableString->column(), result);
    }
    if (hasLength) {
        const int64_t consumed = int64_t(*bitPosition) - partStart;
        const int64_t wanted = int64_t(unit) * 8;
        if (unit < 0 || consumed != wanted) {
            if (level) {
                level->addLine(LevelMessage::FullAndShort,
                               format("Wrong Component Length %i:bytes %i:bits", unit,
                                      int32_t(consumed)));
                level->markLine(LevelMessage::FullAndShort);
            }
            if (unit >= 0)
                *bitPosition = int32_t(std::min<int64_t>(partStart + wanted, int64_t(length) * 8));
        }
    }
    ctx->remaining = savedRemaining;
    ctx->startBit = savedStart;
}

const TConstructed::Part* selectAlternative(const TConstructed& c, int32_t value,
                                            const CTree* branch)
{
    return c.select(value, branch);
}

int32_t unitEnd(const TProtocol* protocol, int32_t position, int32_t length)
{
    const TDecodeContext* ctx = protocol->context();
    const int64_t dataEnd = int64_t(length) * 8;
    int64_t end = ctx->remaining < 0 ? dataEnd : int64_t(ctx->startBit) + int64_t(ctx->remaining) * 8;
    end = std::min(end, dataEnd);
    return int32_t(std::max<int64_t>(end, position));
}

CTree* branchForEncode(TComponent* component, CTree* tree, int32_t index)
{
    if (!tree)
        throw TError(0, "Codec internal error", "Invalid arguments");
    if (index < 0) {
        const int i = tree->AddComponent(component, 0);
        return tree->CreateBranchByTreeId(i);
    }
    if (CTree* b = tree->GetBranchByTreeId(index))
        return b;
    return tree->CreateBranchByTreeId(index);
}

int entryForEncode(CTree* branch, int componentId, int after, const PartAttributes& pa)
{
    int index = after < 0 ? branch->GetTreeIdById(componentId)
                          : branch->GetNextTreeIdById(componentId, after);
    if (index < 0) {
        const int32_t initial = pa.defaultValue ? pa.defaultValue->evaluate(branch) : 0;
        index = branch->AddComponent(componentId, uint32_t(initial));
    }
    if (pa.encodeValue)
        branch->SetValueOfComponentByTreeId(index, uint32_t(pa.encodeValue->evaluate(branch)));
    return index;
}

void encodePart(TProtocol* protocol, TComponent* component, const PartAttributes& pa,
                int32_t count, uint8_t* buffer, int32_t size, int32_t* bitPosition, CTree* branch,
                int index, const char* lengthMissing, const char* misaligned)
{
    const int id = component->id();
    if (!pa.lengthIdent) {
        for (int32_t k = 0; k < count && index >= 0; ++k) {
            component->encode(buffer, size, bitPosition, branch, index);
            index = branch->GetNextTreeIdById(id, index);
        }
        return;
    }
    static constexpr int32_t kScratch = 4096;
    TComponent* lengthComponent = required(protocol, pa.lengthIdent->componentId(), lengthMissing);
    const int lengthIndex = branch->AddComponent(lengthComponent, 0);
    std::vector<uint8_t> scratch(kScratch);
    int32_t used = 0;
    for (int32_t k = 0; k < count && index >= 0; ++k) {
        component->encode(scratch.data(), kScratch, &used, branch, index);
        index = branch->GetNextTreeIdById(id, index);
    }
    const int32_t octets = (used + 7) / 8;
    branch->SetValueOfComponentByTreeId(lengthIndex, uint32_t(octets));
    lengthComponent->encode(buffer, size, bitPosition, branch, lengthIndex);
    if (*bitPosition % 8 != 0 || used % 8 != 0)
        throw TError(0, "Codec internal error", misaligned);
    if (*bitPosition < 0 || int64_t(*bitPosition) / 8 + octets > size)
        throw TError(0, "Encoder internal error", "Encoding:Out of stream space");
    if (octets > 0)
        std::memcpy(buffer + *bitPosition / 8, scratch.data(), std::size_t(octets));
    *bitPosition += used;
}

} // namespace detail

TConstructed::TConstructed(TProtocol* protocol, int cls, int id, std::string text)
    : TComponent(protocol, cls, id), m_text(std::move(text))
{
}

TConstructed::~TConstructed() = default;

const TConstructed::Part* TConstructed::select(int32_t value, const CTree* branch) const
{
    if (!m_selectors) {
        // Constant selectors are looked up by value; any other expression is evaluated.
        auto table = std::make_unique<Selectors>();
        for (int i = 0; i < partCount(); ++i) {
            const TAttribute* a = part(i).attributes ? part(i).attributes->find(TAttribute::Tag)
                                                     : nullptr;
            if (!a)
                continue;
            const TExpression* e = a->expression();
            if (!e) {
                if (table->defaultPart < 0)
                    table->defaultPart = i;
            } else if (e->kind() == ExprKind::Const) {
                table->byValue.try_emplace(static_cast<const TConstExpr*>(e)->value(), i);
            } else {
                table->constantOnly = false;
            }
        }
        m_selectors = std::move(table);
    }
    const Selectors& t = *m_selectors;
    if (value >= 0) {
        if (t.constantOnly) {
            auto it = t.byValue.find(value);
            if (it != t.byValue.end())
                return &part(it->second);
        } else {
            for (int i = 0; i < partCount(); ++i) {
                const TAttribute* a = part(i).attributes ? part(i).attributes->find(TAttribute::Tag)
                                                         : nullptr;
                if (a && a->expression() && a->expression()->evaluate(branch) == value)
                    return &part(i);
            }
        }
    }
    return t.defaultPart >= 0 ? &part(t.defaultPart) : nullptr;
}

void TConstructed::addSubcomponent(int componentId, std::unique_ptr<TAttribute> attributes)
{
    m_selectors.reset();
    if (int(m_parts.size()) >= kMaxParts) {
        if (componentClass() == ContainerClass)
            throw TError(0, "Add subcomponent",
                         format("Container : In %d line of DB subcomponents number exceeded",
                                CurrentDBLine()));
        throw TError(0, "Add subcomponent",
                     format("tChoice : In %d line of DB subcomponents number exceeded",
                            CurrentDBLine()));
    }
    m_parts.push_back(Part{componentId, std::move(attributes)});
}

void TConstructed::heading(LevelMessage* level, bool emptyLineBefore) const
{
    if (emptyLineBefore)
        level->addText(LevelMessage::Full, "", 0);
    const int32_t depth = protocol()->context()->depth;
    level->addIndented(LevelMessage::Full, std::size_t(5 + (depth > 0 ? depth : 0)), "-- ", m_text);
}

TContainer::TContainer(TProtocol* protocol, std::string text, int id, bool headingFlag,
                       bool fixedFlag, int bitOrder, std::unique_ptr<TExpression> valueExpression)
    : TConstructed(protocol, ContainerClass, id, std::move(text)), m_heading(headingFlag),
      m_fixed(fixedFlag), m_bitOrder(bitOrder), m_value(std::move(valueExpression))
{
}

TContainer::~TContainer() = default;

int32_t TContainer::decode(const uint8_t* data, int32_t length, int32_t* bitPosition,
                           LevelMessage* level, CTree* tree, const TAttribute*)
{
    TProtocol* proto = protocol();
    TDecodeContext* ctx = proto->context();
    detail::ContextGuard guard(proto);
    if (m_bitOrder)
        proto->setBitOrder(m_bitOrder);
    ctx->depth += m_indent;
    detail::BranchOf b(this, tree);
    if (level && m_heading && !m_text.empty() && !level->silent())
        heading(level, true);
    LevelMessage* current = level;
    for (const Part& part : m_parts) {
        TComponent* component = proto->getComponent(part.componentId);
        if (!component)
            continue;
        if (!part.attributes) {
            detail::setEndFlag(proto, *bitPosition);
            component->decode(data, length, bitPosition, current, b.branch, nullptr);
            detail::setEndFlag(proto, *bitPosition);
            continue;
        }
        const detail::PartAttributes pa(part.attributes.get(), b.branch, true);
        if (pa.presentFalse)
            continue;
        int32_t count = 1;
        if (component->componentClass() != FieldClass && pa.multiple &&
            pa.multiple->expression())
            count = pa.multiple->expression()->evaluate(b.branch);
        if (pa.tag) {
            TComponent* tagComponent = detail::required(proto, pa.tag->componentId(),
                                                        "TContainer :: encode - can not find tag");
            const int32_t expected = pa.tag->expression() ? pa.tag->expression()->evaluate(b.branch)
                                                          : part.componentId;
            const bool hasData = ctx->remaining < 0 ||
                                 int64_t(*bitPosition) <
                                     int64_t(ctx->startBit) + int64_t(ctx->remaining) * 8;
            if (hasData) {
                int32_t probe = *bitPosition;
                const int32_t seen =
                    tagComponent->decode(data, length, &probe, nullptr, nullptr, nullptr);
                if (seen != expected) {
                    if (pa.plainOptional)
                        continue;
                    tagComponent->decode(data, length, bitPosition, current, b.branch, nullptr);
                    if (current) {
                        current->addLine(LevelMessage::FullAndShort, "Unexpected Component");
                        current->markLine(LevelMessage::FullAndShort);
                    }
                    return 0;
                }
                tagComponent->decode(data, length, bitPosition, current, b.branch, nullptr);
            } else {
                if (pa.plainOptional)
                    continue;
                if (current) {
                    current->addLine(LevelMessage::FullAndShort, "Required component not present");
                    current->markLine(LevelMessage::FullAndShort);
                }
                return 0;
            }
        }
        detail::decodePart(proto, component, pa, part.attributes.get(), count, data, length,
                           bitPosition, current, b.branch,
                           "TContainer :: encode - can not find length");
    }
    if (!m_value)
        return 0;
    const int32_t value = m_value->evaluate(b.branch);
    b.tree->SetValueOfComponentByTreeId(b.index, uint32_t(value));
    return value;
}

int32_t TContainer::encode(uint8_t* buffer, int32_t size, int32_t* bitPosition, CTree* tree,
                           int32_t index)
{
    TProtocol* proto = protocol();
    CTree* branch = detail::branchForEncode(this, tree, index);
    detail::ContextGuard guard(proto);
    if (m_bitOrder)
        proto->setBitOrder(m_bitOrder);
    for (const Part& part : m_parts) {
        TComponent* component = proto->getComponent(part.componentId);
        if (!component)
            continue;
        const detail::PartAttributes pa(part.attributes.get(), branch, false);
        const int id = part.componentId;
        if ((pa.plainOptional || (pa.encodeOptional && !pa.encodeOptionalExpr)) &&
            branch->GetTreeIdById(id) < 0)
            continue;
        if (pa.encodeOptionalExpr && pa.encodeOptionalExpr->evaluate(branch) == 0)
            continue;
        const int32_t count = pa.multiple ? branch->GetCountById(id) : 1;
        if (pa.tag) {
            TComponent* tagComponent = detail::required(proto, pa.tag->componentId(),
                                                        "TContainer :: encode - can not find tag");
            const int32_t tagValue =
                pa.tag->expression() ? pa.tag->expression()->evaluate(branch) : id;
            const int t = branch->AddComponent(tagComponent, uint32_t(tagValue));
            tagComponent->encode(buffer, size, bitPosition, branch, t);
        }
        const int entry = detail::entryForEncode(branch, id, -1, pa);
        detail::encodePart(proto, component, pa, count, buffer, size, bitPosition, branch, entry,
                           "TContainer :: encode - can not find length",
                           "TContainer :: encode components with length attribute must be "
                           "byte-alligned");
    }
    return 1;
}

} // namespace engine
