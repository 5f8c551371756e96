#pragma once

#include "base.h"

namespace engine {

// Base of a message description; the message classes complete it.
class TMessage : public TBase {
public:
    ~TMessage() override = default;
};

} // namespace engine
