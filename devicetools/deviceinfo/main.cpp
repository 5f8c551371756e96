// zrdeviceinfo: the device's versions and its FPGA mode switch.

#include "InfoWidgetImpl.h"

#include <DeviceTools.h>

#include <QApplication>
#include <QLocale>
#include <QTranslator>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zrdeviceinfo"));
    DeviceTools::quitOnTerminate();
    const std::unique_ptr<QTranslator> translation =
        loadDeviceInfoTranslation(QCoreApplication::applicationDirPath(), QLocale::system().name());
    InfoWidgetImpl window;
    window.show();
    return app.exec();
}
