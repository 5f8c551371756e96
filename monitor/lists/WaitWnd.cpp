/*
 * Shows a small notice centred over its parent, or as a frameless tool window when there is none.
 * Its position is computed once, at construction.
 */
#include "WaitWnd.h"

#include "ui_waitWindow.h"

#include <QEvent>

WaitWnd::WaitWnd(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, parent ? flags : flags | Qt::Tool | Qt::FramelessWindowHint)
    , m_ui(std::make_unique<Ui::waitWindow>())
{
    m_ui->setupUi(this);
    if (name)
        setObjectName(QString::fromLatin1(name));
    m_ui->waitText->setText(tr("Wait, please..."));
    resize(minimumSizeHint().expandedTo(minimumSize()));
    centre();
}

WaitWnd::~WaitWnd() = default;

QLabel* WaitWnd::textLabel() const
{
    return m_ui->waitText;
}

void WaitWnd::centre()
{
    // Coordinates are relative to the parent: a 200x100 panel in an 800x600 parent goes to (300,
    // 250).
    if (QWidget* owner = parentWidget())
        move((owner->width() - width()) / 2, (owner->height() - height()) / 2);
}

void WaitWnd::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    if (!visible)
        return;
    raise();
    // Paints at once instead of waiting for the event loop, which the work that follows may block.
    repaint();
}

void WaitWnd::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        // Must follow retranslateUi(), which can put the form's own text back.
        m_ui->waitText->setText(tr("Wait, please..."));
    }
    QWidget::changeEvent(event);
}
