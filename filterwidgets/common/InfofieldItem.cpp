#include "InfofieldItem.h"

#include <QTreeWidget>

InfofieldItem::InfofieldItem(unsigned code, const QString& name)
    : QTreeWidgetItem(Type)
    , m_code(code)
{
    setText(0, QString::number(code));
    setText(1, name);
}

bool InfofieldItem::operator<(const QTreeWidgetItem& other) const
{
    const QTreeWidget* view = treeWidget();
    const int column = view ? view->sortColumn() : 0;
    if (column == 0 && other.type() == Type)
        return m_code < static_cast<const InfofieldItem&>(other).m_code;
    return text(column) < other.text(column);
}
