#include "asn1/constructor.h"

#include "asn1/asnchoice.h"
#include "asn1/primitive.h"
#include "asn1/sequence.h"
#include "container.h"
#include "error.h"
#include "format.h"
#include "listing.h"
#include "protocol.h"
#include "tree.h"

#include <algorithm>

namespace engine {

Constructor::Constructor(TProtocol* protocol, std::unique_ptr<TBerItem> expectedTag, int id,
                         std::string name, std::string text)
    : TAsnComponent(protocol, ConstructorClass, id, std::move(expectedTag), std::move(name),
                    std::move(text)),
      m_elements(std::make_shared<std::vector<Element>>()),
      m_line(std::make_shared<const std::string>(m_text))
{
}

Constructor::Constructor(TProtocol* protocol, std::unique_ptr<TBerItem> expectedTag, int id,
                         const Constructor& source)
    : TAsnComponent(protocol, ConstructorClass, id, std::move(expectedTag), source.m_name,
                    source.m_text),
      m_elements(source.m_elements), m_line(source.m_line)
{
}

Constructor::~Constructor() = default;

int Constructor::add(int componentId, bool optional, std::shared_ptr<const TExpression> condition)
{
    TComponent* c = protocol()->getComponent(componentId);
    if (!c)
        throw TError(0, "Constructor :: addElement",
                     format("Component not found. DB line: %d", CurrentDBLine()));
    if (elementCount() >= kMaxElements)
        throw TError(0, "Codec internal error", "CArray: AddElement : Array limits exceeded!");
    m_elements->push_back({c, optional, std::move(condition)});
    return elementCount();
}

int Constructor::addElement(int componentId, bool optional)
{
    return add(componentId, optional, nullptr);
}

int Constructor::addElement(int componentId, std::unique_ptr<TExpression> condition)
{
    return add(componentId, false, std::shared_ptr<const TExpression>(std::move(condition)));
}

namespace {

// Dumps the contents of an item whose header was read at *position, and moves past it.
void dumpContents(TProtocol* p, const uint8_t* data, int32_t length, int32_t* position,
                  LevelMessage* level, const TBerItem& item, int64_t end)
{
    const int64_t contentEnd = std::min<int64_t>(end, int64_t(*position) + 8 * item.length());
    const int32_t count = int32_t(std::max<int64_t>(0, contentEnd - *position) / 8);
    p->addAsHex(data, length, position, count, level, LevelMessage::FullAndShort,
                "Component contents : ", 1);
}

} // namespace

int32_t Constructor::decode(const uint8_t* data, int32_t length, int32_t* bitPosition,
                            LevelMessage* level, CTree*, const TAttribute*)
{
    TProtocol* p = protocol();
    TDecodeContext* ctx = p->context();
    detail::BerContextGuard guard(p);
    int32_t pos = *bitPosition;
    TBerItem own;
    own.readHeader(p, data, length, &pos, level);
    if (own.bad()) {
        *bitPosition = pos;
        return 1;
    }
    detail::enterUnit(p, own, pos);
    const int64_t end = detail::berUnitEnd(p, length);
    detail::addIndentedLine(level, ctx->depth, m_line);
    ++ctx->depth;
    const int32_t unitRemaining = ctx->remaining;
    const int32_t unitStart = ctx->startBit;
    // The elements decode into a tree of their own, which only conditions read.
    CTree scratch(p);
    bool conditions = false;
    for (const Element& e : *m_elements)
        conditions = conditions || e.condition;
    CTree* elementTree = conditions ? &scratch : nullptr;
    bool finished = false;
    for (const Element& e : *m_elements) {
        ctx->remaining = unitRemaining;
        ctx->startBit = unitStart;
        const bool mandatory = !e.optional && !e.condition;
        if (pos >= end) {
            if (mandatory)
                addMarkedLine(level, "Error: Mandatory component not present!");
            continue;
        }
        if (e.condition && e.condition->evaluate(&scratch) == 0)
            continue;
        TComponent* c = e.component;
        const int cls = c->componentClass();
        TBerItem next;
        TComponent* chosen = nullptr;
        if (cls == FieldClass || cls == ContainerClass || cls == SequenceClass) {
            c->decode(data, length, &pos, level, elementTree, nullptr);
            continue;
        }
        if (cls == ChoiceClass && dynamic_cast<TChoice*>(c)) {
            if (detail::peekHeader(p, data, length, &pos, level, next)) {
                finished = true;
                break;
            }
            chosen = static_cast<TChoice*>(c)->getComponent(next.berClass(), next.tagNumber());
        } else if (cls == PrimitiveClass || cls == ConstructorClass) {
            if (detail::peekHeader(p, data, length, &pos, level, next)) {
                finished = true;
                break;
            }
            const TBerItem& want = static_cast<TAsnComponent*>(c)->expectedTag();
            if (want.untagged()) {
                const int form = cls == PrimitiveClass ? TBerItem::Primitive : TBerItem::Constructed;
                if (next.form() == form) {
                    TBerItem item;
                    item.dumpItem(p, data, length, &pos, level, form, end);
                    finished = true;
                    break;
                }
            } else if (want.tagNumber() == next.tagNumber() && want.berClass() == next.berClass()) {
                chosen = c;
            }
        } else {
            throw TError(0, "Constructor::decode", "Invalid class of component");
        }
        if (chosen) {
            chosen->decode(data, length, &pos, level, elementTree, nullptr);
            continue;
        }
        if (!mandatory)
            continue;
        if (next.tagNumber() != 0 || next.length() != 0 || next.indefinite()) {
            addMarkedLine(level, format("Unexpected component with tag <code %d : %s : %s : loc %d>",
                                     next.tagNumber(), TBerItem::classText(next.berClass()),
                                     TBerItem::formText(next.form()), next.length()));
            TBerItem item;
            item.readHeader(p, data, length, &pos, nullptr);
            dumpContents(p, data, length, &pos, level, item, end);
            continue;
        }
        if (level)
            level->addLine(LevelMessage::Full,
                           format("%s End of component", berIndent(ctx->depth).c_str()));
        TBerItem eoc;
        eoc.readHeader(p, data, length, &pos, nullptr);
        finished = true;
        break;
    }
    ctx->remaining = unitRemaining;
    ctx->startBit = unitStart;
    if (!finished) {
        if (own.indefinite()) {
            if (int64_t(pos) + 16 <= int64_t(length) * 8) {
                TBerItem eoc;
                eoc.readHeader(p, data, length, &pos, level);
            }
        } else {
            while (pos < end) {
                const int32_t before = pos;
                TBerItem item;
                item.readHeader(p, data, length, &pos, level);
                if (item.bad())
                    break;
                addMarkedLine(level, "Error: Unexpected component");
                dumpContents(p, data, length, &pos, level, item, end);
                if (pos <= before) {
                    detail::tooShort(level);
                    break;
                }
            }
            if (pos < end)
                pos = int32_t(end);
        }
    } else if (!own.indefinite() && pos < end) {
        // What is left of a finished definite unit belongs to no sibling.
        pos = int32_t(end);
    }
    *bitPosition = pos;
    return 1;
}

} // namespace engine
