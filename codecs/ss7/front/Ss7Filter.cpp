#include "Ss7Filter.h"

#include "ss7filter.h"

#include <algorithm>

namespace Codec {

using ss7::LSCCS7Filter;
namespace Values = FilterValues;

Ss7Filter::Ss7Filter(ss7::CCS7* root)
    : m_data(std::make_unique<LSCCS7Filter>())
{
    m_data->BindNames(root);
}

Ss7Filter::~Ss7Filter() = default;

void Ss7Filter::setSs7Defaults()
{
    m_data->noAddressFilter = 1;
    tuneSWAP_PC(QStringLiteral("1"));
    tuneSKIP_FISU(QStringLiteral("0"));
}

const QStringList& Ss7Filter::getFields() const
{
    return m_keys.keys();
}

bool Ss7Filter::setField(const QString& key, const QString& value)
{
    return m_keys.set(*this, key, value);
}

QString Ss7Filter::getField(const QString& key) const
{
    return m_keys.value(key);
}

void Ss7Filter::addressKeySet(const QString& value)
{
    if (!value.isNull())
        m_data->noAddressFilter = 0;
}

bool Ss7Filter::tuneNI(const QString& value)
{
    LSCCS7Filter::setPattern(m_data->niPattern, Values::cutText(value, LSCCS7Filter::kPatternLimit));
    addressKeySet(value);
    return true;
}

bool Ss7Filter::tuneOPC(const QString& value)
{
    LSCCS7Filter::setPattern(m_data->opcPattern, Values::cutText(value, LSCCS7Filter::kPatternLimit));
    addressKeySet(value);
    return true;
}

bool Ss7Filter::tuneDPC(const QString& value)
{
    LSCCS7Filter::setPattern(m_data->dpcPattern, Values::cutText(value, LSCCS7Filter::kPatternLimit));
    addressKeySet(value);
    return true;
}

bool Ss7Filter::tuneSWAP_PC(const QString& value)
{
    m_data->swapPointCodes = Values::toFlag(value) ? 1 : 0;
    return true;
}

bool Ss7Filter::tuneSKIP_FISU(const QString& value)
{
    m_skipFisu = Values::toFlag(value);
    return true;
}

bool Ss7Filter::applySwitchList(const QString& value, std::span<uint8_t> switches)
{
    const QStringList parts = Values::splitList(value);
    if (parts.isEmpty()) {
        std::fill(switches.begin(), switches.end(), uint8_t(1));
        return false;
    }
    std::fill(switches.begin(), switches.end(), uint8_t(0));
    for (const QString& part : parts) {
        const int code = Values::toNumber(part);
        if (code >= 0 && code < int(switches.size()))
            switches[static_cast<std::size_t>(code)] = 1;
    }
    return true;
}

} // namespace Codec
