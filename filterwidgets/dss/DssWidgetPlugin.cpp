#include "DssWidgetPlugin.h"

#include "DssWidgetImpl.h"

QString DssWidgetPlugin::name() const
{
    return QStringLiteral("DSS1/PRI");
}

void DssWidgetPlugin::fields(const FilterFieldMap& map)
{
    m_state.setFields(map);
}

FilterFieldMap DssWidgetPlugin::fields() const
{
    return m_state.fields();
}

QWidget* DssWidgetPlugin::widget(QWidget* parent)
{
    return m_state.made(new DssWidgetImpl(parent));
}
