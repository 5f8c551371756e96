// zrremoteclient: the MDI host of the remote plug-ins.

#include "remotemdiimpl.h"

#include <Settings.h>

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTranslator translator;

    const QString appName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString appDir = QCoreApplication::applicationDirPath();
    qDebug("APPNAME = %s", qPrintable(appName));
    QCoreApplication::setApplicationName(appName);

    auto settings = std::make_unique<Remote::Settings>(appName);
    if (translator.load(QStringLiteral("zrremoteclient_") + QLocale::system().name(), appDir))
        QCoreApplication::installTranslator(&translator);

    auto window = std::make_unique<Remote::RemoteMDIImpl>(settings.get());
    window->show();
    const int result = app.exec();
    window.reset();
    settings.reset();
    return result;
}
