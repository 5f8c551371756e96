#pragma once
// The filter settings of an ISUP decoder over one SS7 filter record.

#include "Decoder.h"
#include "FilterKeys.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace ss7 {
class CCS7;
class LSCCS7Filter;
}

namespace Codec {

class IsupFilter : public Decoder::Filter {
public:
    // Creates the filter record, binds its names from the root's protocols and
    // applies the defaults. The root must outlive the filter.
    explicit IsupFilter(ss7::CCS7* root);
    ~IsupFilter() override;
    IsupFilter(const IsupFilter&) = delete;
    IsupFilter& operator=(const IsupFilter&) = delete;

    // ni, opc, dpc, cic, swap_pc, cgpn, cdpn, messages, show_unknown_messages,
    // skip_fisu, cv, show_unknown_cv.
    const QStringList& getFields() const override;
    bool setField(const QString& key, const QString& value) override;
    QString getField(const QString& key) const override;

    // Frames of 3 octets or less fail while this is on.
    bool skipFISU() const { return m_skipFisu; }
    // While on, only frames whose cause value is in the list pass.
    bool cvFilter() const { return m_cvFilter; }
    // The text equals one entry of the cause-value list.
    bool inCVList(const QString& text) const;
    const QStringList& cvList() const { return m_cvList; }

    // The record that CCS7::FilterMessage evaluates.
    operator ss7::LSCCS7Filter*() const { return m_data.get(); }
    ss7::LSCCS7Filter* filterData() const { return m_data.get(); }

private:
    void setFilterDefaults();
    void set_map();

    bool tuneNI(const QString& value);
    bool tuneOPC(const QString& value);
    bool tuneDPC(const QString& value);
    bool tuneCIC(const QString& value);
    bool tuneSWAP_PC(const QString& value);
    bool tuneCGPN(const QString& value);
    bool tuneCDPN(const QString& value);
    bool tuneMESSAGES_LIST(const QString& value);
    bool tuneSHOW_UNKNOWN_MSGS(const QString& value);
    bool tuneSKIP_FISU(const QString& value);
    bool tuneCV_LIST(const QString& value);
    bool tuneSHOW_UNKNOWN_CV(const QString& value);

    // Any value that is not the null text marks an address key as set.
    void addressKeySet(const QString& value, bool isupKey);

    std::unique_ptr<ss7::LSCCS7Filter> m_data;
    FilterKeyTable<IsupFilter> m_keys;
    bool m_skipFisu = false;
    bool m_cvFilter = false;
    QStringList m_cvList;
};

} // namespace Codec
