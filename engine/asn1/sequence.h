#pragma once

#include "component.h"
#include "expr.h"

#include <memory>

namespace engine {

// An ASN.1 SEQUENCE OF: its element repeated while the following items fit it. The SIZE
// range is kept, not consulted.
class Sequence : public TComponent {
public:
    Sequence(TProtocol* protocol, int id, int elementId, std::unique_ptr<TValueRange> sizeRange);
    ~Sequence() override;

    TComponent* element() const { return m_element; }
    const TValueRange* sizeRange() const { return m_size.get(); }

    int32_t decode(const uint8_t* data, int32_t length, int32_t* bitPosition, LevelMessage* level,
                   CTree* tree, const TAttribute* attributes) override;
    int kind() const override { return 1; }
    virtual int32_t extra5(int, int, int, int, int) { return 1; }
    virtual int32_t extra6(int, int, int, int, int, int) { return 1; }

private:
    TComponent* m_element;
    std::unique_ptr<TValueRange> m_size;
};

} // namespace engine
