#include "iconfield.h"

IconField::IconField(QWidget* parent, const char* name)
    : QListWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setIconSize(QSize(32, 32));
    setWindowTitle(tr("Toolbar"));
    connect(this, &QListWidget::itemDoubleClicked, this, &IconField::slotActivated);
}

void IconField::insert(int id, const QPixmap& picture, const QString& label)
{
    auto* item = new QListWidgetItem(QIcon(picture), label, this);
    m_ids.insert(item, id);
}

void IconField::slotActivated(QListWidgetItem* item)
{
    const auto it = m_ids.constFind(item);
    if (it != m_ids.constEnd())
        emit activated(it.value());
}
