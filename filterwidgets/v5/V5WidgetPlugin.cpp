#include "V5WidgetPlugin.h"

#include "V5WidgetImpl.h"

QString V5WidgetPlugin::name() const
{
    return QStringLiteral("V5");
}

void V5WidgetPlugin::fields(const FilterFieldMap& map)
{
    m_state.setFields(map);
}

FilterFieldMap V5WidgetPlugin::fields() const
{
    return m_state.fields();
}

QWidget* V5WidgetPlugin::widget(QWidget* parent)
{
    return m_state.made(new V5WidgetImpl(parent));
}
