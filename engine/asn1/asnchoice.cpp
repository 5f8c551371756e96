#include "asn1/asnchoice.h"

#include "asn1/ber.h"
#include "carray.h"
#include "error.h"
#include "format.h"
#include "protocol.h"

namespace engine {

TChoice::TChoice(TProtocol* protocol, int id) : TComponent(protocol, ChoiceClass, id) {}

TChoice::~TChoice() = default;

void TChoice::addElement(int componentId)
{
    TComponent* c = protocol()->getComponent(componentId);
    if (!c)
        throw TError(0, "Choice :: addElement",
                     format("Component not found. DB line: %d", CurrentDBLine()));
    if (alternativeCount() >= kMaxAlternatives)
        throw TError(0, "Codec internal error", "CArray: AddElement : Array limits exceeded!");
    m_alternatives.push_back(c);
}

TComponent* TChoice::getComponent(int cls, int32_t tagNumber) const
{
    for (TComponent* c : m_alternatives) {
        if (c->componentClass() != PrimitiveClass && c->componentClass() != ConstructorClass)
            throw TError(0, "Choice::getComponent", "Invalid class of component");
        const TBerItem& t = static_cast<const TAsnComponent*>(c)->expectedTag();
        if (t.untagged() || (t.tagNumber() == tagNumber && t.berClass() == cls))
            return c;
    }
    return nullptr;
}

} // namespace engine
