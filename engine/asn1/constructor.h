#pragma once

#include "asn1/ber.h"
#include "expr.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

// An ASN.1 constructed item: up to 70 elements in order, each mandatory, optional or
// decoded only when its condition holds.
class Constructor : public TAsnComponent {
public:
    static constexpr int kMaxElements = 70;

    struct Element {
        TComponent* component;
        bool optional;
        std::shared_ptr<const TExpression> condition;
    };

    Constructor(TProtocol* protocol, std::unique_ptr<TBerItem> expectedTag, int id,
                std::string name, std::string text);
    // A copy under a new tag and id; it shares the source's elements and conditions.
    Constructor(TProtocol* protocol, std::unique_ptr<TBerItem> expectedTag, int id,
                const Constructor& source);
    ~Constructor() override;

    // The element count after adding.
    int addElement(int componentId, bool optional);
    int addElement(int componentId, std::unique_ptr<TExpression> condition);
    int elementCount() const { return int(m_elements->size()); }
    const Element& element(int i) const { return (*m_elements)[std::size_t(i)]; }

    int32_t decode(const uint8_t* data, int32_t length, int32_t* bitPosition, LevelMessage* level,
                   CTree* tree, const TAttribute* attributes) override;

private:
    int add(int componentId, bool optional, std::shared_ptr<const TExpression> condition);

    std::shared_ptr<std::vector<Element>> m_elements;
    std::shared_ptr<const std::string> m_line;
};

} // namespace engine
