#include "IsupFilter.h"

#include "ss7filter.h"

namespace Codec {

using ss7::LSCCS7Filter;
namespace Values = FilterValues;

IsupFilter::IsupFilter(ss7::CCS7* root)
    : m_data(std::make_unique<LSCCS7Filter>())
{
    m_data->BindNames(root);
    setFilterDefaults();
    set_map();
}

IsupFilter::~IsupFilter() = default;

void IsupFilter::setFilterDefaults()
{
    m_data->noAddressFilter = 1;
    tuneSWAP_PC(QStringLiteral("1"));
    tuneSKIP_FISU(QStringLiteral("0"));
    m_data->isupFilterUsed = 0;
    m_data->showUnknown = 1;
}

void IsupFilter::set_map()
{
    m_keys.add(QStringLiteral("ni"), &IsupFilter::tuneNI);
    m_keys.add(QStringLiteral("opc"), &IsupFilter::tuneOPC);
    m_keys.add(QStringLiteral("dpc"), &IsupFilter::tuneDPC);
    m_keys.add(QStringLiteral("cic"), &IsupFilter::tuneCIC);
    m_keys.add(QStringLiteral("swap_pc"), &IsupFilter::tuneSWAP_PC);
    m_keys.add(QStringLiteral("cgpn"), &IsupFilter::tuneCGPN);
    m_keys.add(QStringLiteral("cdpn"), &IsupFilter::tuneCDPN);
    m_keys.add(QStringLiteral("messages"), &IsupFilter::tuneMESSAGES_LIST);
    m_keys.add(QStringLiteral("show_unknown_messages"), &IsupFilter::tuneSHOW_UNKNOWN_MSGS);
    m_keys.add(QStringLiteral("skip_fisu"), &IsupFilter::tuneSKIP_FISU);
    m_keys.add(QStringLiteral("cv"), &IsupFilter::tuneCV_LIST);
    m_keys.add(QStringLiteral("show_unknown_cv"), &IsupFilter::tuneSHOW_UNKNOWN_CV);
}

const QStringList& IsupFilter::getFields() const
{
    return m_keys.keys();
}

bool IsupFilter::setField(const QString& key, const QString& value)
{
    return m_keys.set(*this, key, value);
}

QString IsupFilter::getField(const QString& key) const
{
    return m_keys.value(key);
}

bool IsupFilter::inCVList(const QString& text) const
{
    return m_cvList.contains(text);
}

void IsupFilter::addressKeySet(const QString& value, bool isupKey)
{
    if (value.isNull())
        return;
    m_data->noAddressFilter = 0;
    if (isupKey)
        m_data->isupFilterUsed = 1;
}

bool IsupFilter::tuneNI(const QString& value)
{
    LSCCS7Filter::setPattern(m_data->niPattern, Values::cutText(value, LSCCS7Filter::kPatternLimit));
    addressKeySet(value, false);
    return true;
}

bool IsupFilter::tuneOPC(const QString& value)
{
    LSCCS7Filter::setPattern(m_data->opcPattern, Values::cutText(value, LSCCS7Filter::kPatternLimit));
    addressKeySet(value, false);
    return true;
}

bool IsupFilter::tuneDPC(const QString& value)
{
    LSCCS7Filter::setPattern(m_data->dpcPattern, Values::cutText(value, LSCCS7Filter::kPatternLimit));
    addressKeySet(value, false);
    return true;
}

bool IsupFilter::tuneCIC(const QString& value)
{
    LSCCS7Filter::setPattern(m_data->cicPattern, Values::cutText(value, LSCCS7Filter::kPatternLimit));
    addressKeySet(value, true);
    return true;
}

bool IsupFilter::tuneSWAP_PC(const QString& value)
{
    m_data->swapPointCodes = Values::toFlag(value) ? 1 : 0;
    return true;
}

bool IsupFilter::tuneCGPN(const QString& value)
{
    m_data->setCallingNumber(Values::cutText(value, LSCCS7Filter::kNumberLimit));
    addressKeySet(value, true);
    return true;
}

bool IsupFilter::tuneCDPN(const QString& value)
{
    m_data->setCalledNumber(Values::cutText(value, LSCCS7Filter::kNumberLimit));
    addressKeySet(value, true);
    return true;
}

bool IsupFilter::tuneMESSAGES_LIST(const QString& value)
{
    const QStringList parts = Values::splitList(value);
    if (parts.isEmpty()) {
        m_data->messageSwitches.fill(1);
        return true;
    }
    m_data->messageSwitches.fill(0);
    for (const QString& part : parts) {
        const int type = Values::toNumber(part);
        if (type >= 0 && type < int(m_data->messageSwitches.size()))
            m_data->messageSwitches[static_cast<std::size_t>(type)] = 1;
    }
    m_data->isupFilterUsed = 1;
    return true;
}

bool IsupFilter::tuneSHOW_UNKNOWN_MSGS(const QString& value)
{
    m_data->showUnknown = Values::toFlag(value) ? 1 : 0;
    return true;
}

bool IsupFilter::tuneSKIP_FISU(const QString& value)
{
    m_skipFisu = Values::toFlag(value);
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

bool IsupFilter::tuneSHOW_UNKNOWN_CV(const QString&)
{
    return true;
}

} // namespace Codec
