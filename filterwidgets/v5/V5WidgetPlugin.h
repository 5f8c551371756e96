#pragma once
// The plug-in root of zrwidget_v5.so.

#include "WidgetPluginState.h"
#include "filterwidgetinterface.h"

#include <QObject>

class V5WidgetPlugin : public QObject, public FilterWidgetInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID FilterWidgetInterface_iid FILE "zrwidget_v5.json")
    Q_INTERFACES(FilterWidgetInterface)

public:
    QString name() const override;
    void fields(const FilterFieldMap& map) override;
    FilterFieldMap fields() const override;
    QWidget* widget(QWidget* parent) override;

private:
    WidgetPluginState m_state;
};
