// zrdevsim: a simulated capture device on loopback TCP for the remote tests.

#include "DeviceServer.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    DeviceOptions options;
    const QString bad = options.parse(app.arguments());
    if (!bad.isEmpty()) {
        std::fprintf(stderr, "zrdevsim: %s\n", qPrintable(bad));
        return 2;
    }
    DeviceServer device(options);
    const QString failed = device.start();
    if (!failed.isEmpty()) {
        std::fprintf(stderr, "zrdevsim: %s\n", qPrintable(failed));
        return 1;
    }
    QTimer::singleShot(options.maxSeconds * 1000, &app, &QCoreApplication::quit);
    std::printf("LISTENING %u\n", static_cast<unsigned>(device.port()));
    std::fflush(stdout);
    return app.exec();
}
