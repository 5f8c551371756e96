/*
 * Offers the list's columns as check marks and passes clicks on as signals, without touching the
 * list itself.
 */
#pragma once
// The column menu: one checkable item per list column, a separator and "Deselect all".

#include <QMap>
#include <QMenu>
#include <QStringList>

class ViewMenu : public QMenu {
    Q_OBJECT

public:
    ViewMenu(const QStringList& titles, QWidget* parent = nullptr, const char* name = nullptr);

    void setColumnChecked(int column, bool checked);
    // Null for a column that has no item.
    QAction* columnAction(int column) const { return m_items.value(column, nullptr); }
    QAction* deselectAllAction() const { return m_deselectAll; }

signals:
    void menuItemToggled(int column);
    void deselectAll();

public slots:
    void toggleItem(int column);

protected slots:
    void _deselectAll();

protected:
    void changeEvent(QEvent* event) override;

private:
    // Keyed by column index; the menu owns the actions, the map only refers to them.
    QMap<int, QAction*> m_items;
    QAction* m_deselectAll;
};
