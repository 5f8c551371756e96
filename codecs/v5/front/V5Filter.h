#pragma once
// The filter settings of a V5 decoder over one V5FilterData record.

#include "Decoder.h"
#include "FilterKeys.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <span>
#include <cstdint>

namespace v5 {
class V5;
struct V5FilterData;
}

namespace Codec {

class V5Filter : public Decoder::Filter {
public:
    // Creates the record, binds its message names from the root and applies the
    // defaults (every switch on, no list active, layer 2 shown). The root must outlive
    // the filter.
    explicit V5Filter(v5::V5* root);
    ~V5Filter() override;

    // Keys: v5lap_subsystems, v5ptstn_messages, v5control_messages, v5protection_messages,
    // v5bcc_messages, v5link_control_messages, v5_showl2.
    const QStringList& getFields() const override { return m_keys.keys(); }
    bool setField(const QString& key, const QString& value) override;
    QString getField(const QString& key) const override { return m_keys.value(key); }

    v5::V5FilterData* data() const { return m_data.get(); }

private:
    void set_map();

    bool tuneLAP_SUBSYSTEMS(const QString& value);
    bool tunePSTN_MESSAGES(const QString& value);
    bool tuneCONTROL_MESSAGES(const QString& value);
    bool tunePROTECTION_MESSAGES(const QString& value);
    bool tuneBCC_MESSAGES(const QString& value);
    bool tuneLINK_CONTROL_MESSAGES(const QString& value);
    bool tuneSHOWL2(const QString& value);

    // No entries: every switch on. Else all off, then each entry that is a decimal
    // number below the switch count turns its switch on and sets the active flag.
    static void applyList(const QString& value, std::span<uint8_t> switches, uint8_t& active);

    std::unique_ptr<v5::V5FilterData> m_data;
    FilterKeyTable<V5Filter> m_keys;
};

} // namespace Codec
