#pragma once
// What the filter setup and the filter widget plug-ins share: the settings map and the
// interface each plug-in's root object implements.

#include <QMap>
#include <QString>
#include <QtPlugin>

class QWidget;

// Part name -> key -> value. "__basename" holds the protocol-wide keys; every other
// part is one code list of the codec.
using FilterFieldMap = QMap<QString, QMap<QString, QString>>;

class FilterWidgetInterface {
public:
    // The codec the plug-in serves.
    virtual QString name() const = 0;
    // Hands the settings to the most recent widget; nothing when there is none.
    virtual void fields(const FilterFieldMap& map) = 0;
    // The most recent widget's settings; empty when there is none.
    virtual FilterFieldMap fields() const = 0;
    // A new settings widget, owned by the caller.
    virtual QWidget* widget(QWidget* parent) = 0;
    virtual ~FilterWidgetInterface() = default;
};

#define FilterWidgetInterface_iid "{7a722077-6964-6765-7420-200401081721}"
Q_DECLARE_INTERFACE(FilterWidgetInterface, FilterWidgetInterface_iid)
