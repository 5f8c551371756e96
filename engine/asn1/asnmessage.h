#pragma once

#include "message.h"

namespace engine {

class TChoice;

// A BER message whose body is the alternative of a choice, chosen by the first tag.
// Decode only: encode writes nothing.
class TAsnMessage : public TMessage {
public:
    // The tag number of the first header.
    int32_t decode(const uint8_t* data, int32_t length, int32_t* bitPosition, LevelMessage* level,
                   CTree* tree) override;
    int32_t encode(uint8_t*, int32_t, CTree*) override { return 1; }
    virtual void noop() {}
    TChoice* messageChoice() const { return m_choice; }

protected:
    TAsnMessage(TProtocol* protocol, int choiceId, const char* where, const char* missing,
                bool privateTree);

private:
    TChoice* m_choice;
    bool m_privateTree;
};

class TCAPMessage : public TAsnMessage {
public:
    TCAPMessage(TProtocol* protocol, int choiceId);
};

class TMAPMessage : public TAsnMessage {
public:
    TMAPMessage(TProtocol* protocol, int choiceId);
};

} // namespace engine
