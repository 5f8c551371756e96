#pragma once
// The filter settings of an ISUP decoder over one SS7 filter record.

#include "Ss7Filter.h"

#include <QString>
#include <QStringList>

namespace Codec {

class IsupFilter : public Ss7Filter {
public:
    // Creates the filter record, binds its names from the root's protocols and
    // applies the defaults. The root must outlive the filter.
    explicit IsupFilter(ss7::CCS7* root);
    ~IsupFilter() override;

    // Keys: ni, opc, dpc, cic, swap_pc, cgpn, cdpn, messages, show_unknown_messages,
    // skip_fisu, cv, show_unknown_cv.

    // While on, only frames whose cause value is in the list pass.
    bool cvFilter() const { return m_cvFilter; }
    // The text equals one entry of the cause-value list.
    bool inCVList(const QString& text) const;
    const QStringList& cvList() const { return m_cvList; }

private:
    void setFilterDefaults();
    void set_map();

    bool tuneCIC(const QString& value);
    bool tuneCGPN(const QString& value);
    bool tuneCDPN(const QString& value);
    bool tuneMESSAGES_LIST(const QString& value);
    bool tuneSHOW_UNKNOWN_MSGS(const QString& value);
    bool tuneCV_LIST(const QString& value);
    bool tuneSHOW_UNKNOWN_CV(const QString& value);

    // An address key of the ISUP part: also marks the ISUP filter as used.
    void isupKeySet(const QString& value);

    bool m_cvFilter = false;
    QStringList m_cvList;
};

} // namespace Codec
