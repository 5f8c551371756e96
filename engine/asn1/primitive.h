#pragma once

#include "asn1/ber.h"
#include "strcond.h"

#include <memory>
#include <string>

namespace engine {

class TContainer;

// An ASN.1 primitive item: a number shown as DEC, HEX or a table text, a hex dump, or
// contents that a bit container decodes (TYPE CONTAINER).
class TPrimitive : public TAsnComponent {
public:
    enum Format { Dec = 1, Hex = 2, String = 3 };

    TPrimitive(TProtocol* protocol, std::unique_ptr<TBerItem> expectedTag, int id,
               std::string name, std::string text, int format, std::unique_ptr<StrCond> valueTable,
               int column, int columnMode);
    // TYPE CONTAINER: the container must exist and be a TContainer.
    TPrimitive(TProtocol* protocol, std::unique_ptr<TBerItem> expectedTag, int id,
               int containerId, std::string text, int column, int columnMode);
    // A copy under a new tag and id; it shares the source's value table or container.
    TPrimitive(TProtocol* protocol, std::unique_ptr<TBerItem> expectedTag, int id,
               const TPrimitive& source);
    ~TPrimitive() override;

    void setValueTable(std::unique_ptr<StrCond> table);
    const StrCond* valueTable() const { return m_table.get(); }
    TContainer* container() const { return m_container; }
    int primitiveFormat() const { return m_format; }

    int32_t decode(const uint8_t* data, int32_t length, int32_t* bitPosition, LevelMessage* level,
                   CTree* tree, const TAttribute* attributes) override;

private:
    int m_format;
    // The text padded or cut to 30 characters.
    std::shared_ptr<const std::string> m_label;
    std::shared_ptr<const StrCond> m_table;
    TContainer* m_container = nullptr;
    int m_column;
    int m_columnMode;
};

} // namespace engine
