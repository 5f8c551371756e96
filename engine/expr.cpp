#include "expr.h"

#include "error.h"
#include "format.h"
#include "protocol.h"
#include "tree.h"

#include <vector>

namespace engine {

namespace {

const TDecodeContext* contextOf(const CTree* tree)
{
    if (!tree || !tree->protocol())
        return nullptr;
    return tree->protocol()->context();
}

int32_t wrap(uint32_t v) { return static_cast<int32_t>(v); }

} // namespace

TExpression::TExpression(int32_t code) : m_code(code), m_operator(false) {}

TExpression::TExpression(int32_t code, std::unique_ptr<TExpression> left,
                         std::unique_ptr<TExpression> right)
    : m_left(std::move(left)), m_right(std::move(right)), m_code(code), m_operator(true)
{
    if (code >= Add && (!m_left || !m_right))
        throw TError(0, "TExpression constructor",
                     format("Both args required for this expression. DB line %d, %i",
                            CurrentDBLine(), code));
}

TExpression::~TExpression()
{
    destroy(std::move(m_left));
    destroy(std::move(m_right));
    destroy(std::move(m_next));
}

void TExpression::destroy(std::unique_ptr<TExpression> node) noexcept
{
    // Rotate left children up until the top has none, then drop the top; each node is
    // destroyed with no children left, so its destructor does not come back here deeply.
    while (node) {
        if (!node->m_left && node->m_next)
            node->m_left = std::move(node->m_next);
        if (node->m_left) {
            std::unique_ptr<TExpression> left = std::move(node->m_left);
            node->m_left = std::move(left->m_right);
            left->m_right = std::move(node);
            node = std::move(left);
        } else {
            std::unique_ptr<TExpression> right = std::move(node->m_right);
            node = std::move(right);
        }
    }
}

void TExpression::append(std::unique_ptr<TExpression> expression)
{
    TExpression* last = this;
    while (last->m_next)
        last = last->m_next.get();
    last->m_next = std::move(expression);
}

int32_t TExpression::evaluate(const CTree* tree) const
{
    // Most operators have a leaf on the left: no spine to walk.
    const TExpression* left = m_left.get();
    if (left && !left->m_operator) {
        const int32_t c = left->evaluate(tree);
        return apply(c, m_right ? m_right->evaluate(tree) : 0);
    }
    return evaluateSpine(tree);
}

[[gnu::noinline]] int32_t TExpression::evaluateSpine(const CTree* tree) const
{
    // The left spine of operators is walked in a loop, deepest first; right operands
    // recurse, but their nesting is bounded by the parser's stack.
    constexpr std::size_t kInline = 16;
    const TExpression* inlineSpine[kInline];
    std::vector<const TExpression*> longSpine;
    std::size_t depth = 0;
    const TExpression* node = this;
    while (node && node->m_operator) {
        if (depth < kInline) {
            inlineSpine[depth] = node;
        } else {
            if (longSpine.empty())
                longSpine.assign(inlineSpine, inlineSpine + kInline);
            longSpine.push_back(node);
        }
        ++depth;
        node = node->m_left.get();
    }
    const TExpression* const* spine = longSpine.empty() ? inlineSpine : longSpine.data();
    int32_t c = node ? node->evaluate(tree) : 0;
    while (depth > 0) {
        --depth;
        const TExpression* op = spine[depth];
        const int32_t d = op->m_right ? op->m_right->evaluate(tree) : 0;
        c = op->apply(c, d);
    }
    return c;
}

int32_t TExpression::apply(int32_t c, int32_t d) const
{
    if (c == -1 || d == -1)
        return 0;
    const uint32_t uc = static_cast<uint32_t>(c);
    const uint32_t ud = static_cast<uint32_t>(d);
    switch (m_code) {
    case Not: return c == 0 ? 1 : 0;
    case Add: return wrap(uc + ud);
    case Sub: return wrap(uc - ud);
    case Mul: return wrap(uc * ud);
    // d is never -1 here, so INT32_MIN / -1 cannot occur.
    case Div: return d == 0 ? 0 : c / d;
    case Mod: return d == 0 ? 0 : c % d;
    case And: return wrap(uc & ud);
    case Or: return wrap(uc | ud);
    case Xor: return wrap(uc ^ ud);
    case Greater: return c > d ? 1 : 0;
    case Less: return c < d ? 1 : 0;
    case Equal: return c == d ? 1 : 0;
    case NotEqual: return c != d ? 1 : 0;
    default: return 0;
    }
}

TComponentRef::TComponentRef(int componentId, int occurrence, bool parent)
    : TExpression(Reference), m_componentId(componentId), m_occurrence(occurrence),
      m_parent(parent)
{
}

TComponentRef::~TComponentRef()
{
    std::unique_ptr<TComponentRef> rest = std::move(m_sub);
    while (rest)
        rest = std::move(rest->m_sub);
}

void TComponentRef::join(std::unique_ptr<TComponentRef> other)
{
    TComponentRef* last = this;
    while (last->m_sub)
        last = last->m_sub.get();
    last->m_sub = std::move(other);
}

namespace {

// The entry of tree for one path part, stepping on from each hit; -1 when absent.
int occurrenceIndex(const CTree* tree, const TComponentRef* part)
{
    int index = tree->GetTreeIdById(part->componentId());
    for (int k = 0; k < part->occurrence() && index >= 0; ++k)
        index = tree->GetNextTreeIdById(part->componentId(), index);
    return index;
}

} // namespace

int32_t TComponentRef::evaluate(const CTree* tree) const
{
    // A plain name: its first entry in this tree.
    if (!m_sub && !m_parent && m_occurrence == 0)
        return tree ? tree->GetValueOfComponentByTreeId(tree->GetTreeIdById(m_componentId)) : -1;
    const CTree* t = tree;
    const TComponentRef* part = this;
    while (true) {
        if (!t)
            return -1;
        if (part->m_parent) {
            if (!t->parent() || !part->m_sub)
                return 0;
            t = t->parent();
            part = part->m_sub.get();
            continue;
        }
        const int index = occurrenceIndex(t, part);
        if (!part->m_sub)
            return t->GetValueOfComponentByTreeId(index);
        if (index < 0)
            return -1;
        t = t->GetBranchByTreeId(index);
        if (!t)
            return -1;
        part = part->m_sub.get();
    }
}

int32_t TEndOfParameter::evaluate(const CTree* tree) const
{
    const TDecodeContext* c = contextOf(tree);
    return c ? c->endFlag : 0;
}

int32_t TParameterLength::evaluate(const CTree* tree) const
{
    const TDecodeContext* c = contextOf(tree);
    return c ? c->remaining : 0;
}

int32_t TLapV5Info::evaluate(const CTree* tree) const
{
    const TDecodeContext* c = contextOf(tree);
    return c ? c->groupCode : 0;
}

int32_t TContainerValue::evaluate(const CTree* tree) const
{
    if (!tree || !tree->parent())
        return 0;
    return tree->parent()->GetValueOfComponentByTreeId(tree->indexInParent());
}

TNumberOf::TNumberOf(std::unique_ptr<TComponentRef> path)
    : TExpression(NumberOfCode), m_path(std::move(path))
{
}

TNumberOf::~TNumberOf() = default;

int32_t TNumberOf::evaluate(const CTree* tree) const
{
    const CTree* t = tree;
    const TComponentRef* part = m_path.get();
    while (t && part) {
        if (!part->subPath())
            return part->parentFlag() ? 0 : t->GetCountById(part->componentId());
        if (part->parentFlag()) {
            t = t->parent();
        } else {
            const int index = occurrenceIndex(t, part);
            t = index < 0 ? nullptr : t->GetBranchByTreeId(index);
        }
        part = part->subPath();
    }
    return 0;
}

TComplexId::TComplexId(int first, int second)
{
    m_ids[0] = first;
    m_ids[1] = second;
    m_count = 2;
}

void TComplexId::append(int id)
{
    if (m_count >= kMaxIds)
        throw TError(0, "TComplexId constructor", "Array limit exceeded");
    m_ids[static_cast<std::size_t>(m_count++)] = id;
}

int TComplexId::id(int index) const
{
    return index >= 0 && index < m_count ? m_ids[static_cast<std::size_t>(index)] : -1;
}

} // namespace engine
