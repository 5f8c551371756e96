#include "attribute.h"

#include "format.h"

namespace engine {

TAttribute::~TAttribute()
{
    std::unique_ptr<TAttribute> rest = std::move(m_next);
    while (rest)
        rest = std::move(rest->m_next);
}

std::unique_ptr<TAttribute> TAttribute::multiple(std::string separator, bool singleString,
                                                 int32_t maxLength,
                                                 std::unique_ptr<TExpression> count,
                                                 std::string prompt)
{
    std::unique_ptr<TAttribute> a(new TAttribute(Multiple));
    a->m_separator = std::move(separator);
    cutText(a->m_separator, kTextLimit);
    a->m_singleString = singleString;
    a->m_maxLength = maxLength;
    a->m_expression = std::move(count);
    a->m_prompt = std::move(prompt);
    cutText(a->m_prompt, kTextLimit);
    return a;
}

std::unique_ptr<TAttribute> TAttribute::withExpression(int32_t kind,
                                                       std::unique_ptr<TExpression> expression)
{
    std::unique_ptr<TAttribute> a(new TAttribute(kind));
    a->m_expression = std::move(expression);
    return a;
}

std::unique_ptr<TAttribute> TAttribute::lengthIdent(int componentId)
{
    std::unique_ptr<TAttribute> a(new TAttribute(LengthIdent));
    a->m_componentId = componentId;
    return a;
}

std::unique_ptr<TAttribute> TAttribute::tag(int componentId, std::unique_ptr<TExpression> expected)
{
    std::unique_ptr<TAttribute> a(new TAttribute(Tag));
    a->m_componentId = componentId;
    a->m_expression = std::move(expected);
    return a;
}

std::unique_ptr<TAttribute> TAttribute::tableString(ColumnItem item)
{
    std::unique_ptr<TAttribute> a(new TAttribute(TableString));
    a->m_column = std::move(item);
    cutText(a->m_column.text, kTextLimit);
    return a;
}

std::unique_ptr<TAttribute> TAttribute::newLevel(std::string title)
{
    std::unique_ptr<TAttribute> a(new TAttribute(NewLevel));
    a->m_text = std::move(title);
    cutText(a->m_text, kTextLimit);
    return a;
}

std::unique_ptr<TAttribute> TAttribute::end() { return std::unique_ptr<TAttribute>(new TAttribute(End)); }

TAttribute* TAttribute::append(std::unique_ptr<TAttribute> attribute)
{
    TAttribute* last = this;
    while (last->m_next)
        last = last->m_next.get();
    last->m_next = std::move(attribute);
    return this;
}

const TAttribute* TAttribute::find(int32_t kind) const
{
    for (const TAttribute* a = this; a; a = a->m_next.get()) {
        if (a->m_kind == kind)
            return a;
    }
    return nullptr;
}

} // namespace engine
