#include "WidgetPluginState.h"

QWidget* WidgetPluginState::made(SettingsWidget* widget)
{
    m_last = widget;
    ++m_made;
    return widget;
}

void WidgetPluginState::setFields(const FilterFieldMap& map)
{
    if (m_last)
        m_last->setFields(map);
}

FilterFieldMap WidgetPluginState::fields() const
{
    return m_last ? m_last->fields() : FilterFieldMap();
}
