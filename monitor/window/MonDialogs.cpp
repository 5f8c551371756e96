#include "MonDialogs.h"

#include <QCoreApplication>

void MonDialogs::error(QWidget* parent, const QString& text)
{
    instance().message(parent, QMessageBox::Warning, QCoreApplication::translate("MonImpl", "Error"), text,
                       {QCoreApplication::translate("MonImpl", "Dismiss")}, 0, 0);
}
