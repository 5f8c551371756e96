#include "logwidget.h"

LogWidget::LogWidget(QWidget* parent, const char* name)
    : QListWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void LogWidget::log(const QString& message)
{
    if (message.isNull()) {
        appendCount();
        return;
    }
    if (message == m_last) {
        ++m_repeat;
        return;
    }
    appendCount();
    m_last = message;
    m_repeat = 1;
    append(message);
}

void LogWidget::appendCount()
{
    if (m_repeat > 1)
        append(QString::number(m_repeat) + QLatin1Char(' ') + tr("times repeated"));
}

void LogWidget::append(const QString& line)
{
    addItem(line);
    setCurrentRow(count() - 1);
    scrollToItem(currentItem());
    if (count() > MaxLines)
        delete takeItem(0);
}
