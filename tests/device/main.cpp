// zrdevsim: a simulated capture device on loopback TCP for the remote tests, with
// the HTTP side of the device tools.

#include "DeviceServer.h"
#include "HttpDevice.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <memory>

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
    std::unique_ptr<HttpDevice> http;
    if (options.httpPort >= 0) {
        http = std::make_unique<HttpDevice>(options, device.logins());
        const QString noHttp = http->start();
        if (!noHttp.isEmpty()) {
            std::fprintf(stderr, "zrdevsim: %s\n", qPrintable(noHttp));
            return 1;
        }
    }
    QTimer::singleShot(options.maxSeconds * 1000, &app, &QCoreApplication::quit);
    std::printf("LISTENING %u\n", static_cast<unsigned>(device.port()));
    if (http)
        std::printf("HTTP LISTENING %u\n", static_cast<unsigned>(http->port()));
    std::fflush(stdout);
    return app.exec();
}
