#pragma once
// The filter part every SS7 codec front shares: one SS7 filter record, the key table,
// the MTP3 keys (ni, opc, dpc, swap_pc), skip_fisu, and the parse of a message-switch
// list. A front's filter derives from it, adds its own keys in its own order and its
// own defaults.

#include "Decoder.h"
#include "FilterKeys.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <span>

namespace ss7 {
class CCS7;
class LSCCS7Filter;
}

namespace Codec {

class Ss7Filter : public Decoder::Filter {
public:
    ~Ss7Filter() override;
    Ss7Filter(const Ss7Filter&) = delete;
    Ss7Filter& operator=(const Ss7Filter&) = delete;

    const QStringList& getFields() const override;
    bool setField(const QString& key, const QString& value) override;
    QString getField(const QString& key) const override;

    // Frames of 3 octets or less fail while this is on.
    bool skipFISU() const { return m_skipFisu; }

    // The record that CCS7::FilterMessage evaluates.
    operator ss7::LSCCS7Filter*() const { return m_data.get(); }
    ss7::LSCCS7Filter* filterData() const { return m_data.get(); }

protected:
    // Creates the filter record and binds its names from the root's protocols. The root
    // must outlive the filter. The derived filter then applies its defaults and keys.
    explicit Ss7Filter(ss7::CCS7* root);

    using Handler = bool (Ss7Filter::*)(const QString&);

    // Keys keep the order in which they are added.
    template <class Derived>
    void addKey(const QString& key, bool (Derived::*handler)(const QString&))
    {
        m_keys.add(key, static_cast<Handler>(handler));
    }

    // no-address-filter on, swap point codes on, skip FISU off; not stored as key values.
    void setSs7Defaults();

    bool tuneNI(const QString& value);
    bool tuneOPC(const QString& value);
    bool tuneDPC(const QString& value);
    bool tuneSWAP_PC(const QString& value);
    bool tuneSKIP_FISU(const QString& value);

    // Any value that is not the null text marks an address key as set.
    void addressKeySet(const QString& value);

    // A comma-separated list of decimal codes. No parts: every switch on, the on-flag
    // unchanged. Otherwise only the listed switches on (codes outside the array are
    // ignored, a part that is not a number reads as 0) and the on-flag set.
    template <class Flag>
    static void applySwitchList(const QString& value, std::span<uint8_t> switches, Flag& onFlag)
    {
        if (applySwitchList(value, switches))
            onFlag = 1;
    }

    std::unique_ptr<ss7::LSCCS7Filter> m_data;

private:
    // True when the list had parts.
    static bool applySwitchList(const QString& value, std::span<uint8_t> switches);

    FilterKeyTable<Ss7Filter> m_keys;
    bool m_skipFisu = false;
};

} // namespace Codec
