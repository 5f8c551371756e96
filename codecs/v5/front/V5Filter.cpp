#include "V5Filter.h"

#include "v5.h"
#include "v5filter.h"

namespace Codec {

using v5::V5FilterData;

V5Filter::V5Filter(v5::V5* root) : m_data(std::make_unique<V5FilterData>())
{
    m_data->BindNames(root);
    m_data->enabled = 1;
    tuneLAP_SUBSYSTEMS(QString());
    tunePSTN_MESSAGES(QString());
    tuneCONTROL_MESSAGES(QString());
    tunePROTECTION_MESSAGES(QString());
    tuneBCC_MESSAGES(QString());
    tuneLINK_CONTROL_MESSAGES(QString());
    tuneSHOWL2(QStringLiteral("1"));
    set_map();
}

V5Filter::~V5Filter() = default;

void V5Filter::set_map()
{
    m_keys.add(QStringLiteral("v5lap_subsystems"), &V5Filter::tuneLAP_SUBSYSTEMS);
    m_keys.add(QStringLiteral("v5ptstn_messages"), &V5Filter::tunePSTN_MESSAGES);
    m_keys.add(QStringLiteral("v5control_messages"), &V5Filter::tuneCONTROL_MESSAGES);
    m_keys.add(QStringLiteral("v5protection_messages"), &V5Filter::tunePROTECTION_MESSAGES);
    m_keys.add(QStringLiteral("v5bcc_messages"), &V5Filter::tuneBCC_MESSAGES);
    m_keys.add(QStringLiteral("v5link_control_messages"), &V5Filter::tuneLINK_CONTROL_MESSAGES);
    m_keys.add(QStringLiteral("v5_showl2"), &V5Filter::tuneSHOWL2);
}

bool V5Filter::setField(const QString& key, const QString& value)
{
    return m_keys.set(*this, key, value);
}

void V5Filter::applyList(const QString& value, std::span<uint8_t> switches, uint8_t& active)
{
    const QStringList parts = FilterValues::splitList(value);
    if (parts.isEmpty()) {
        std::fill(switches.begin(), switches.end(), uint8_t(1));
        return;
    }
    std::fill(switches.begin(), switches.end(), uint8_t(0));
    for (const QString& part : parts) {
        bool ok = false;
        const int n = part.toInt(&ok);
        if (!ok || n < 0 || n >= int(switches.size()))
            continue;
        switches[std::size_t(n)] = 1;
        active = 1;
    }
}

bool V5Filter::tuneLAP_SUBSYSTEMS(const QString& value)
{
    applyList(value, m_data->lapv5Switches, m_data->lapv5ListActive);
    return true;
}

bool V5Filter::tunePSTN_MESSAGES(const QString& value)
{
    auto& g = m_data->groups[V5FilterData::Pstn];
    applyList(value, g.switches, g.active);
    return true;
}

bool V5Filter::tuneCONTROL_MESSAGES(const QString& value)
{
    auto& g = m_data->groups[V5FilterData::Control];
    applyList(value, g.switches, g.active);
    return true;
}

bool V5Filter::tunePROTECTION_MESSAGES(const QString& value)
{
    auto& g = m_data->groups[V5FilterData::Protection];
    applyList(value, g.switches, g.active);
    return true;
}

bool V5Filter::tuneBCC_MESSAGES(const QString& value)
{
    auto& g = m_data->groups[V5FilterData::Bcc];
    applyList(value, g.switches, g.active);
    return true;
}

bool V5Filter::tuneLINK_CONTROL_MESSAGES(const QString& value)
{
    auto& g = m_data->groups[V5FilterData::LinkControl];
    applyList(value, g.switches, g.active);
    return true;
}

bool V5Filter::tuneSHOWL2(const QString& value)
{
    const int n = FilterValues::toNumber(value);
    if (n == 0 || n == 1) {
        m_data->showLayer2 = uint8_t(n);
        return true;
    }
    m_data->showLayer2 = 1;
    return false;
}

} // namespace Codec
