#include "LinksConf.h"

#include <QEvent>

LinksConf::LinksConf(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    Q_INIT_RESOURCE(hdlc);
    setupUi(this);
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
    resize(minimumSizeHint().expandedTo(QSize(MinWidth, MinHeight)));
}

void LinksConf::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::LanguageChange)
        retranslateUi(this);
    QDialog::changeEvent(e);
}
