#pragma once
// The filter settings of an SCCP/TCAP decoder over one SS7 filter record.

#include "Ss7Filter.h"

#include <QString>

namespace Codec {

class SccpFilter : public Ss7Filter {
public:
    // Creates the filter record, binds its names from the root's protocols and
    // applies the defaults. The root must outlive the filter.
    explicit SccpFilter(ss7::CCS7* root);
    ~SccpFilter() override;

    // Keys: ni, opc, dpc, swap_pc, messages, show_unknown_messages, tcap_messages,
    // show_unknown_tcap_messages, skip_fisu.

    // No key sets a cause-value list.
    bool cvFilter() const { return false; }

private:
    void setFilterDefaults();
    void set_map();

    bool tuneMESSAGES_LIST(const QString& value);
    bool tuneMESSAGES_LIST_TCAP(const QString& value);
    // Both show_unknown keys: any value is accepted and changes nothing.
    bool tuneSHOW_UNKNOWN_MSGS(const QString& value);
    bool tuneSHOW_UNKNOWN_MSGS_TCAP(const QString& value);
};

} // namespace Codec
