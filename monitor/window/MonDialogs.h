#pragma once
// The monitor's dialogs are the shared seam; this adds its failure box.

#include "UiDialogs.h"

class MonDialogs : public UiDialogs {
public:
    // Caption "Error", the one button "Dismiss".
    static void error(QWidget* parent, const QString& text);
};
