#include "valuenames.h"

#include "field.h"
#include "format.h"
#include "strcond.h"

namespace engine {

void readValueNames(const TComponent* field, std::span<std::optional<std::string>> names,
                    uint32_t first, std::size_t maxBytes)
{
    for (auto& n : names)
        n.reset();
    const auto* f = dynamic_cast<const Field*>(field);
    for (const StrCond* e = f ? f->valueTable() : nullptr; e; e = e->next()) {
        if (e->errorFlag() || e->condKind() != StrCond::Equal)
            continue;
        const uint32_t v = e->value();
        if (v < first || v >= names.size())
            continue;
        std::string text = e->text();
        cutText(text, maxBytes);
        names[v] = std::move(text);
    }
}

} // namespace engine
