#include "IsupFilter.h"

#include "ss7filter.h"

namespace Codec {

using ss7::LSCCS7Filter;
namespace Values = FilterValues;

IsupFilter::IsupFilter(ss7::CCS7* root) : Ss7Filter(root)
{
    setFilterDefaults();
    set_map();
}

IsupFilter::~IsupFilter() = default;

void IsupFilter::setFilterDefaults()
{
    setSs7Defaults();
    m_data->isupFilterUsed = 0;
    m_data->showUnknown = 1;
}

void IsupFilter::set_map()
{
    addKey(QStringLiteral("ni"), &IsupFilter::tuneNI);
    addKey(QStringLiteral("opc"), &IsupFilter::tuneOPC);
    addKey(QStringLiteral("dpc"), &IsupFilter::tuneDPC);
    addKey(QStringLiteral("cic"), &IsupFilter::tuneCIC);
    addKey(QStringLiteral("swap_pc"), &IsupFilter::tuneSWAP_PC);
    addKey(QStringLiteral("cgpn"), &IsupFilter::tuneCGPN);
    addKey(QStringLiteral("cdpn"), &IsupFilter::tuneCDPN);
    addKey(QStringLiteral("messages"), &IsupFilter::tuneMESSAGES_LIST);
    addKey(QStringLiteral("show_unknown_messages"), &IsupFilter::tuneSHOW_UNKNOWN_MSGS);
    addKey(QStringLiteral("skip_fisu"), &IsupFilter::tuneSKIP_FISU);
    addKey(QStringLiteral("cv"), &IsupFilter::tuneCV_LIST);
    addKey(QStringLiteral("show_unknown_cv"), &IsupFilter::tuneSHOW_UNKNOWN_CV);
}

bool IsupFilter::inCVList(const QString& text) const
{
    return m_cvList.contains(text);
}

void IsupFilter::isupKeySet(const QString& value)
{
    addressKeySet(value);
    if (!value.isNull())
        m_data->isupFilterUsed = 1;
}

bool IsupFilter::tuneCIC(const QString& value)
{
    LSCCS7Filter::setPattern(m_data->cicPattern, Values::cutText(value, LSCCS7Filter::kPatternLimit));
    isupKeySet(value);
    return true;
}

bool IsupFilter::tuneCGPN(const QString& value)
{
    m_data->setCallingNumber(Values::cutText(value, LSCCS7Filter::kNumberLimit));
    isupKeySet(value);
    return true;
}

bool IsupFilter::tuneCDPN(const QString& value)
{
    m_data->setCalledNumber(Values::cutText(value, LSCCS7Filter::kNumberLimit));
    isupKeySet(value);
    return true;
}

bool IsupFilter::tuneMESSAGES_LIST(const QString& value)
{
    applySwitchList(value, m_data->messageSwitches, m_data->isupFilterUsed);
    return true;
}

bool IsupFilter::tuneSHOW_UNKNOWN_MSGS(const QString& value)
{
    m_data->showUnknown = Values::toFlag(value) ? 1 : 0;
    return true;
}

bool IsupFilter::tuneCV_LIST(const QString& value)
{
    const QStringList parts = Values::splitList(value);
    if (parts.isEmpty()) {
        m_cvFilter = false;
        return true;
    }
    m_cvList = parts;
    m_cvFilter = true;
    return true;
}

// Kept for stored configurations; the value is stored and ignored.
bool IsupFilter::tuneSHOW_UNKNOWN_CV(const QString&)
{
    return true;
}

} // namespace Codec
