#pragma once

#include "component.h"
#include "strcond.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class TExpression;

// The constructor arguments of a Field.
struct FieldSpec {
    int format = 1;            // 1 DEC, 2 HEX, 3 STRING (value table)
    int32_t width = 8;         // 1-32 bits
    std::string text;          // the label text
    std::string name;
    bool shortForm = false;
    uint32_t initialValue = 0;
    int id = 0;
    int column = -1;           // summary column, -1 for none
    int columnMode = 1;        // 0 append, 1 replace
    std::string columnText;
    int tableDisplay = 0;      // format 3: 0 text, 1 hex and text, 2 decimal and text
};

// A bit field: reads its bits, records the value and writes its listing line.
class Field : public TComponent {
public:
    enum Format { Dec = 1, Hex = 2, String = 3 };
    static constexpr std::size_t kLineWidth = 80;
    static constexpr std::size_t kLineLabelSize = 31;

    Field(TProtocol* protocol, FieldSpec spec);
    ~Field() override;

    // Installs the table for format 3 and drops it otherwise; the installed table or null.
    StrCond* setValueTable(std::unique_ptr<StrCond> table);
    const StrCond* valueTable() const { return m_table.get(); }

    int32_t decode(const uint8_t* data, int32_t length, int32_t* bitPosition, LevelMessage* level,
                   CTree* tree, const TAttribute* attributes) override;
    int32_t encode(uint8_t* buffer, int32_t size, int32_t* bitPosition, CTree* tree,
                   int32_t index) override;
    int32_t encodeValue(uint8_t* buffer, int32_t size, int32_t* bitPosition,
                        uint32_t value) override;
    int kind() const override { return 0; }

    // The text of a value by the field's format.
    std::string getResult(uint32_t value) const;

    int32_t width() const { return m_width; }
    uint32_t value() const { return m_value; }
    int fieldFormat() const { return m_format; }
    const std::string& label() const { return m_label; }
    const std::string& name() const { return m_name; }

private:
    // Every case the short paths of decode leave: attributes, tables, columns, short forms.
    int32_t decodeGeneral(const uint8_t* data, int32_t length, int32_t* bitPosition,
                          LevelMessage* level, CTree* tree, const TAttribute* attributes);
    // The steps of decodeGeneral: the values alone (no listing), and a MULTIPLE field
    // with its listing.
    int32_t decodeValues(const uint8_t* data, int32_t length, int32_t* bitPosition, CTree* tree,
                         int32_t count);
    int32_t decodeRepeated(const uint8_t* data, int32_t length, int32_t* bitPosition,
                           LevelMessage* level, CTree* tree, const TAttribute& multiple,
                           const TExpression* error, int32_t count);
    // The value table's text of a value ("Unknown value" when none), its error flag in
    // *tableError and in the summary row.
    const char* tableText(uint32_t value, LevelMessage* level, int* tableError) const;
    // A value as the summary column shows it.
    void appendItem(std::string& item, uint32_t value, const char* text) const;
    // Reads the value at position into m_value and the tree; false, with the marked
    // "Error: Message too short" line, when the frame ends first.
    bool readListed(const uint8_t* data, int32_t length, int32_t position, LevelMessage* level,
                    CTree* tree);
    int32_t decodeOne(const uint8_t* data, int32_t length, int32_t* bitPosition,
                      LevelMessage* level, CTree* tree, const TExpression* error);
    // decodeOne on a silent level: no line, and no table text unless a column or an
    // error entry needs it.
    int32_t decodeSilent(const uint8_t* data, int32_t length, int32_t* bitPosition,
                         LevelMessage* level, CTree* tree, const TExpression* error);
    // The column item of a Dec or Hex value, written into digits.
    std::string_view numberItem(uint32_t value, char (&digits)[16]) const;
    void writeColumn(LevelMessage* level, std::string_view item) const;
    void addShortPiece(LevelMessage* level, uint32_t value) const;
    void write(uint8_t* buffer, int32_t size, int32_t* bitPosition, uint32_t value) const;

    int32_t m_width;
    uint32_t m_value;
    bool m_shortForm;
    int m_format;
    int m_tableDisplay;
    std::unique_ptr<StrCond> m_table;
    std::string m_label;
    char m_lineLabel[kLineLabelSize] = {}; // the label as a value line holds it
    std::string m_name;
    int m_column;
    int m_columnMode;
    std::string m_columnText;
    // Neither a table, a column nor a short form: a plain value line.
    bool m_plain;
};

} // namespace engine
