#pragma once
// What a widget plug-in keeps: its most recent widget, which the caller owns and may
// delete at any time, and the number of widgets made.

#include "SettingsWidget.h"

#include <QPointer>

class WidgetPluginState {
public:
    // Remembers and counts the new widget, and returns it.
    QWidget* made(SettingsWidget* widget);
    // To the most recent widget; nothing when it is gone.
    void setFields(const FilterFieldMap& map);
    // The most recent widget's settings, or an empty map.
    FilterFieldMap fields() const;
    int count() const { return m_made; }

private:
    QPointer<SettingsWidget> m_last;
    int m_made = 0;
};
