#pragma once
// The "Wait, please..." panel, raised over its parent while a trace is opened or saved.

#include <QWidget>

#include <memory>

class QLabel;
namespace Ui {
class waitWindow;
}

class WaitWnd : public QWidget {
    Q_OBJECT

public:
    explicit WaitWnd(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~WaitWnd() override;

    QLabel* textLabel() const;
    void setVisible(bool visible) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void centre();

    std::unique_ptr<Ui::waitWindow> m_ui;
};
