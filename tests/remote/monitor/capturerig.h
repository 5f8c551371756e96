#pragma once
// A logged-in connection to zrdevsim with a Process on it, recording what the
// receiver logs, its states and the bytes it pushes.

#include "devicefixture.h"

#include <RCLogin.h>
#include <process.h>

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

class CaptureRig {
public:
    explicit CaptureRig(QTcpSocket* socket = nullptr)
        : m_socket(socket ? socket : &m_ownSocket)
        , process(m_socket)
    {
        QObject::connect(&process, &Remote::Process::log, [this](const QString& t) { logs.append(t); });
        QObject::connect(&process, &Remote::Process::stateChanged,
                         [this] { states.append(static_cast<int>(process.state())); });
        QObject::connect(&process, &Remote::Process::pushData, [this](void* data, qint64 len) {
            pushed.append(static_cast<const char*>(data), static_cast<qsizetype>(len));
            ++blocks;
        });
    }

    // Starts the device, connects and logs in.
    bool open(const QStringList& args)
    {
        if (!device.start(args))
            return false;
        m_socket->connectToHost(QHostAddress::LocalHost, device.port());
        if (!m_socket->waitForConnected(3000))
            return false;
        RCLogin login(m_socket);
        QSignalSpy ok(&login, &RCLogin::loggedIn);
        login.login(QStringLiteral("op"), QStringLiteral("secret"));
        return ok.wait(5000) || ok.count() == 1;
    }

    bool waitForEnd(int ms = 10000)
    {
        QDeadlineTimer deadline(ms);
        while (process.running() && !deadline.hasExpired())
            QTest::qWait(5);
        return !process.running();
    }

    // States without the data-block visits and repeated reading states.
    QList<int> compactStates() const
    {
        QList<int> out;
        for (int s : states) {
            if (s == Remote::Process::ST_DATA)
                continue;
            if (!out.isEmpty() && out.last() == s)
                continue;
            out.append(s);
        }
        return out;
    }

    QTcpSocket* socket() { return m_socket; }

    DeviceFixture device;
    QTcpSocket m_ownSocket;
    QTcpSocket* m_socket;
    Remote::Process process;
    QStringList logs;
    QList<int> states;
    QByteArray pushed;
    int blocks = 0;
};
