#pragma once
// The "Wait, please..." panel, raised over its parent while a trace is opened or saved.

#include "ui_waitWindow.h"

#include <QWidget>

class WaitWnd : public QWidget {
    Q_OBJECT

public:
    explicit WaitWnd(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

    QLabel* textLabel() const { return m_ui.waitText; }
    void setVisible(bool visible) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void centre();

    Ui::waitWindow m_ui;
};
