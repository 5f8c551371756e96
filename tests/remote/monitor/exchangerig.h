#pragma once
// A logged-in connection to zrdevsim with an EditConfig on it, owned by a host
// window, recording what the exchange logs. The fake editor is set as the
// filter setup program.

#include "devicefixture.h"

#include <RCLogin.h>
#include <Settings.h>
#include <editconfig.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QWidget>

inline void setFilterConf(const QString& path)
{
    const QString app = QCoreApplication::applicationName();
    Remote::Settings(app).writeAbsolute(QLatin1Char('/') + app + QStringLiteral("/Paths/filterconf"), path);
}

class ExchangeRig {
public:
    ExchangeRig()
        : exchange(&socket, &host)
    {
        QObject::connect(&exchange, &Remote::EditConfig::log, [this](const QString& t) { logs.append(t); });
    }

    bool open(const QStringList& args)
    {
        if (!device.start(args))
            return false;
        socket.connectToHost(QHostAddress::LocalHost, device.port());
        if (!socket.waitForConnected(3000))
            return false;
        RCLogin login(&socket);
        QSignalSpy ok(&login, &RCLogin::loggedIn);
        login.login(QStringLiteral("op"), QStringLiteral("secret"));
        return ok.wait(5000) || ok.count() == 1;
    }

    // Serves events until the exchange has ended (state 0 or -1) or ms passed.
    bool waitForEnd(int ms = 8000)
    {
        QDeadlineTimer deadline(ms);
        while (exchange.running() && !deadline.hasExpired())
            QTest::qWait(5);
        return !exchange.running();
    }

    DeviceFixture device;
    QWidget host;
    QTcpSocket socket;
    Remote::EditConfig exchange;
    QStringList logs;
};
