#include "IsupWidgetPlugin.h"

#include "IsupWidgetImpl.h"

QString IsupWidgetPlugin::name() const
{
    return QStringLiteral("SS7/ISUP");
}

void IsupWidgetPlugin::fields(const FilterFieldMap& map)
{
    m_state.setFields(map);
}

FilterFieldMap IsupWidgetPlugin::fields() const
{
    return m_state.fields();
}

QWidget* IsupWidgetPlugin::widget(QWidget* parent)
{
    return m_state.made(new IsupWidgetImpl(parent));
}
