#include "InfoWidget.h"

#include <QEvent>

InfoWidget::InfoWidget(QWidget* parent, const char* name, Qt::WindowFlags fl)
    : QWidget(parent, fl)
{
    Q_INIT_RESOURCE(deviceinfo);
    setupUi(this);
    if (name)
        setObjectName(QString::fromLatin1(name));
    resize(minimumSizeHint().expandedTo(QSize(MinWidth, MinHeight)));
}

void InfoWidget::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::LanguageChange)
        retranslateUi(this);
    QWidget::changeEvent(e);
}
