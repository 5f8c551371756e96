#pragma once

#include "component.h"

#include <vector>

namespace engine {

// An ASN.1 choice: up to 255 alternatives, each a TPrimitive or a Constructor. Its users
// select and decode the alternative.
class TChoice : public TComponent {
public:
    static constexpr int kMaxAlternatives = 255;

    TChoice(TProtocol* protocol, int id);
    ~TChoice() override;

    void addElement(int componentId);
    int alternativeCount() const { return int(m_alternatives.size()); }
    // The first alternative that is untagged or has that class and tag number; null when
    // none.
    TComponent* getComponent(int cls, int32_t tagNumber) const;

    int32_t decode(const uint8_t*, int32_t, int32_t*, LevelMessage*, CTree*,
                   const TAttribute*) override
    {
        return 1;
    }
    int kind() const override { return 1; }
    virtual int32_t extra5(int, int, int, int, int) { return 1; }
    virtual int32_t extra6(int, int, int, int, int, int) { return 1; }

private:
    std::vector<TComponent*> m_alternatives;
};

} // namespace engine
