#pragma once
// The plug-in root of zrwidget_dss.so.

#include "WidgetPluginState.h"
#include "filterwidgetinterface.h"

#include <QObject>

class DssWidgetPlugin : public QObject, public FilterWidgetInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID FilterWidgetInterface_iid FILE "zrwidget_dss.json")
    Q_INTERFACES(FilterWidgetInterface)

public:
    QString name() const override;
    void fields(const FilterFieldMap& map) override;
    FilterFieldMap fields() const override;
    QWidget* widget(QWidget* parent) override;

private:
    WidgetPluginState m_state;
};
