// zrlog: the event log behind a notification-area icon.

#include "app.h"

#include <QApplication>
#include <QSystemTrayIcon>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    LogViewerApp viewer(QSystemTrayIcon::isSystemTrayAvailable());
    return app.exec();
}
