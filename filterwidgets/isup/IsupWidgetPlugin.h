#pragma once
// The plug-in root of zrwidget_isup.so.

#include "WidgetPluginState.h"
#include "filterwidgetinterface.h"

#include <QObject>

class IsupWidgetPlugin : public QObject, public FilterWidgetInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID FilterWidgetInterface_iid FILE "zrwidget_isup.json")
    Q_INTERFACES(FilterWidgetInterface)

public:
    QString name() const override;
    void fields(const FilterFieldMap& map) override;
    FilterFieldMap fields() const override;
    QWidget* widget(QWidget* parent) override;

private:
    WidgetPluginState m_state;
};
