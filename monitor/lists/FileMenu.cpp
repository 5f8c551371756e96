#include "FileMenu.h"

#include <QEvent>

namespace {
// A file name as a menu text: '&' would be taken as a shortcut mark.
QString itemText(const QString& name)
{
    QString text = name;
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}
} // namespace

FileMenu::FileMenu(int maximum, QWidget* parent, const char* name)
    : QMenu(parent)
    , m_maximum(maximum)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    m_open = addAction(tr("Open"));
    m_save = addAction(tr("Save"));
    m_save->setEnabled(false);
    m_separator = addSeparator();
    connect(this, &QMenu::triggered, this, &FileMenu::emitFileName);
}

void FileMenu::addRecent(const QString& name)
{
    if (m_recent.contains(name) || m_maximum <= 0)
        return;
    if (m_recent.size() >= m_maximum) {
        m_recent.removeFirst();
        m_recent.append(name);
        for (int i = 0; i < m_recentItems.size(); ++i) {
            m_recentItems[i]->setText(itemText(m_recent[i]));
            m_recentItems[i]->setData(m_recent[i]);
        }
        return;
    }
    QAction* item = addAction(itemText(name));
    item->setData(name);
    m_recentItems.append(item);
    m_recent.append(name);
}

QStringList FileMenu::recentTexts() const
{
    QStringList texts;
    for (const QAction* item : m_recentItems)
        texts << item->data().toString();
    return texts;
}

void FileMenu::emitFileName(QAction* item)
{
    if (!m_recentItems.contains(item))
        return;
    emit fileNameClicked(item->data().toString());
}

void FileMenu::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_open->setText(tr("Open"));
        m_save->setText(tr("Save"));
    }
    QMenu::changeEvent(event);
}
