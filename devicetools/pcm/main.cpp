// zrpcm: the PCM ports setup of the device.

#include "PcmConfImpl.h"

#include <DeviceTools.h>

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zrpcm"));
    DeviceTools::quitOnTerminate();
    PcmConfImpl dialog;
    dialog.show();
    return app.exec();
}
