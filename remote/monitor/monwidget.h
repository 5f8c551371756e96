#pragma once
// The remote monitor's form: Edit for the filter settings, the trace file and
// size, Start/Stop and the progress line.

#include "ui_monwidget.h"

#include <QWidget>

class MonWidget : public QWidget, public Ui::MonWidget {
    Q_OBJECT
public:
    static constexpr int MinWidth = 448;
    static constexpr int MinHeight = 208;

    explicit MonWidget(QWidget* parent = nullptr, const char* name = nullptr);

public slots:
    void languageChange();
};
