#pragma once
// The "Device info" form.

#include "ui_InfoWidget.h"

#include <QWidget>

class InfoWidget : public QWidget, public Ui::InfoWidget {
    Q_OBJECT
public:
    static constexpr int MinWidth = 470;
    static constexpr int MinHeight = 431;

    explicit InfoWidget(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags fl = {});

protected:
    void changeEvent(QEvent* e) override;
};
