/*
 * Fills a menu with checkable column items and reports the user's choices as signals carrying the
 * column index. Both a click and toggleItem() change the check mark first and then emit
 * menuItemToggled(), so a receiver can read the new state.
 */
#include "ViewMenu.h"

#include <QEvent>

ViewMenu::ViewMenu(const QStringList& titles, QWidget* parent, const char* name)
    : QMenu(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    for (int i = 0; i < titles.size(); ++i) {
        QAction* item = addAction(titles[i]);
        item->setCheckable(true);
        item->setChecked(true);
        item->setData(i);
        // Qt has inverted the check mark already when triggered arrives.
        connect(item, &QAction::triggered, this, [this, i] { emit menuItemToggled(i); });
        m_items.insert(i, item);
    }
    addSeparator();
    m_deselectAll = addAction(tr("Deselect all"));
    connect(m_deselectAll, &QAction::triggered, this, &ViewMenu::_deselectAll);
}

// Changes the mark silently, because setChecked() does not emit triggered; unknown columns are
// ignored.
void ViewMenu::setColumnChecked(int column, bool checked)
{
    if (QAction* item = m_items.value(column, nullptr))
        item->setChecked(checked);
}

void ViewMenu::toggleItem(int column)
{
    QAction* item = m_items.value(column, nullptr);
    if (!item)
        return;
    item->setChecked(!item->isChecked());
    // Emitted by hand for the same reason: setChecked() alone would not reach the lambda connected
    // to triggered.
    emit menuItemToggled(column);
}

void ViewMenu::_deselectAll()
{
    emit deselectAll();
}

void ViewMenu::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        m_deselectAll->setText(tr("Deselect all"));
    QMenu::changeEvent(event);
}
