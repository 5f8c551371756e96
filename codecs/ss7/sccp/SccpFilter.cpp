#include "SccpFilter.h"

#include "ss7filter.h"

namespace Codec {

SccpFilter::SccpFilter(ss7::CCS7* root) : Ss7Filter(root)
{
    setFilterDefaults();
    set_map();
}

SccpFilter::~SccpFilter() = default;

void SccpFilter::setFilterDefaults()
{
    setSs7Defaults();
    m_data->sccpFilterOn = 0;
    m_data->tcapFilterOn = 0;
}

void SccpFilter::set_map()
{
    addKey(QStringLiteral("ni"), &SccpFilter::tuneNI);
    addKey(QStringLiteral("opc"), &SccpFilter::tuneOPC);
    addKey(QStringLiteral("dpc"), &SccpFilter::tuneDPC);
    addKey(QStringLiteral("swap_pc"), &SccpFilter::tuneSWAP_PC);
    addKey(QStringLiteral("messages"), &SccpFilter::tuneMESSAGES_LIST);
    addKey(QStringLiteral("show_unknown_messages"), &SccpFilter::tuneSHOW_UNKNOWN_MSGS);
    addKey(QStringLiteral("tcap_messages"), &SccpFilter::tuneMESSAGES_LIST_TCAP);
    addKey(QStringLiteral("show_unknown_tcap_messages"), &SccpFilter::tuneSHOW_UNKNOWN_MSGS_TCAP);
    addKey(QStringLiteral("skip_fisu"), &SccpFilter::tuneSKIP_FISU);
}

bool SccpFilter::tuneMESSAGES_LIST(const QString& value)
{
    applySwitchList(value, m_data->sccpSwitches, m_data->sccpFilterOn);
    return true;
}

bool SccpFilter::tuneMESSAGES_LIST_TCAP(const QString& value)
{
    applySwitchList(value, m_data->tcapSwitches, m_data->tcapFilterOn);
    return true;
}

bool SccpFilter::tuneSHOW_UNKNOWN_MSGS(const QString&)
{
    return true;
}

bool SccpFilter::tuneSHOW_UNKNOWN_MSGS_TCAP(const QString& value)
{
    return tuneSHOW_UNKNOWN_MSGS(value);
}

} // namespace Codec
