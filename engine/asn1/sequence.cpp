#include "asn1/sequence.h"

#include "asn1/asnchoice.h"
#include "asn1/ber.h"
#include "error.h"
#include "format.h"
#include "listing.h"
#include "protocol.h"

namespace engine {

Sequence::Sequence(TProtocol* protocol, int id, int elementId,
                   std::unique_ptr<TValueRange> sizeRange)
    : TComponent(protocol, SequenceClass, id), m_size(std::move(sizeRange))
{
    m_element = protocol->getComponent(elementId);
    if (!m_element)
        throw TError(0, "Sequence :: addElement",
                     format("Component not found. DB line: %d", CurrentDBLine()));
}

Sequence::~Sequence() = default;

int32_t Sequence::decode(const uint8_t* data, int32_t length, int32_t* bitPosition,
                         LevelMessage* level, CTree* tree, const TAttribute*)
{
    TProtocol* p = protocol();
    const int cls = m_element->componentClass();
    auto* choice = cls == ChoiceClass ? dynamic_cast<TChoice*>(m_element) : nullptr;
    const bool tagged = cls == PrimitiveClass || cls == ConstructorClass;
    if (!choice && !tagged)
        return 1;
    // The enclosing unit, as the caller set it.
    const int64_t end = detail::berUnitEnd(p, length);
    const TDecodeContext saved = *p->context();
    int decoded = 0;
    TBerItem next;
    while (*bitPosition < end) {
        if (detail::peekHeader(p, data, length, bitPosition, level, next))
            return 1;
        if (next.endOfContents())
            break;
        TComponent* item = nullptr;
        if (choice) {
            item = choice->getComponent(next.berClass(), next.tagNumber());
        } else {
            const TBerItem& want = static_cast<TAsnComponent*>(m_element)->expectedTag();
            if (want.tagNumber() == next.tagNumber() && want.berClass() == next.berClass())
                item = m_element;
        }
        if (!item)
            break;
        const int32_t before = *bitPosition;
        item->decode(data, length, bitPosition, level, tree, nullptr);
        p->context()->remaining = saved.remaining;
        p->context()->startBit = saved.startBit;
        ++decoded;
        if (*bitPosition <= before) {
            detail::tooShort(level);
            break;
        }
    }
    if (decoded == 0 && *bitPosition < end) {
        if (level) {
            level->addLine(LevelMessage::FullAndShort, "TCAP-seq: Unexpected component");
            level->markLine(LevelMessage::FullAndShort);
        }
        TBerItem item;
        item.readHeader(p, data, length, bitPosition, nullptr);
        const int64_t contentEnd = std::min<int64_t>(end, int64_t(*bitPosition) + 8 * item.length());
        const int32_t count = int32_t(std::max<int64_t>(0, contentEnd - *bitPosition) / 8);
        p->addAsHex(data, length, bitPosition, count, level, LevelMessage::FullAndShort,
                    "Component contents : ", 1);
    }
    return 1;
}

} // namespace engine
