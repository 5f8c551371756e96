#include "asn1/asnmessage.h"

#include "asn1/asnchoice.h"
#include "asn1/ber.h"
#include "error.h"
#include "format.h"
#include "listing.h"
#include "protocol.h"
#include "tree.h"

namespace engine {

TAsnMessage::TAsnMessage(TProtocol* protocol, int choiceId, const char* where,
                         const char* missing, bool privateTree)
    : TMessage(protocol, 0), m_privateTree(privateTree)
{
    TComponent* c = protocol->getComponent(choiceId);
    if (!c)
        throw TError(0, where, missing);
    m_choice = dynamic_cast<TChoice*>(c);
    if (!m_choice)
        throw TError(0, where, "Invalid class of required component!");
}

int32_t TAsnMessage::decode(const uint8_t* data, int32_t length, int32_t* bitPosition,
                            LevelMessage* level, CTree* tree)
{
    TProtocol* p = protocol();
    p->context()->depth = 0;
    TBerItem first;
    if (detail::peekHeader(p, data, length, bitPosition, level, first))
        return first.tagNumber();
    TComponent* alternative = m_choice->getComponent(first.berClass(), first.tagNumber());
    if (alternative) {
        if (level) {
            const std::string& text = static_cast<TAsnComponent*>(alternative)->text();
            if (!text.empty())
                level->setColumn(6, text.c_str());
            else if (m_privateTree)
                level->setColumn(6, "Errorneous");
        }
        if (m_privateTree) {
            CTree own(p);
            alternative->decode(data, length, bitPosition, level, &own, nullptr);
        } else {
            alternative->decode(data, length, bitPosition, level, tree, nullptr);
        }
    } else {
        if (level) {
            const uint32_t tag = uint32_t(first.tagNumber());
            level->addLine(LevelMessage::FullAndShort,
                           m_privateTree ? format("Invalid message type %u.", tag)
                                         : format("TCAP: Invalid message type %u.", tag));
            level->markLine(LevelMessage::FullAndShort);
        }
        p->addAsHex(data, length, bitPosition, -1, level, LevelMessage::Full, "Remainder : ", 1);
    }
    return first.tagNumber();
}

TCAPMessage::TCAPMessage(TProtocol* protocol, int choiceId)
    : TAsnMessage(protocol, choiceId, "TCAPMessage constructor", "Required component not present!",
                  false)
{
}

TMAPMessage::TMAPMessage(TProtocol* protocol, int choiceId)
    : TAsnMessage(protocol, choiceId, "TMAPMessage constructor", "MType choice not present!", true)
{
}

} // namespace engine
