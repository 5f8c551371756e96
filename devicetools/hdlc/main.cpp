// zrhdlc: the HDLC links setup of the device.

#include "LinksConfImpl.h"

#include <DeviceTools.h>

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zrhdlc"));
    DeviceTools::quitOnTerminate();
    LinksConfImpl dialog;
    dialog.show();
    return app.exec();
}
