#include "monwidget.h"

#include "icons/monwidget.xpm.h"

MonWidget::MonWidget(QWidget* parent, const char* name)
    : QWidget(parent)
{
    setupUi(this);
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("MonWidget"));
    setWindowIcon(QPixmap(monwidget_xpm));
    resize(minimumSizeHint().expandedTo(QSize(MinWidth, MinHeight)));
}

void MonWidget::languageChange()
{
    retranslateUi(this);
}
