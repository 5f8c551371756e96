#pragma once
// A MonWidgetImpl over the host's Settings, recording its log lines, with
// helpers that fill the connection dialog through its fields.

#include "devicefixture.h"

#include <ConfigDialogImpl.h>
#include <Settings.h>
#include <monwidget.h>
#include <monwidgetimpl.h>
#include <process.h>
#include <tracewriter.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

// Answers the next modal dialog run of d with the given values (or Cancel).
inline void answerDialog(Remote::ConfigDialogImpl* d, const QString& host, int port, const QString& user,
                         const QString& passwd, bool accept = true)
{
    QTimer::singleShot(0, d, [=] {
        d->findChild<QLineEdit*>(QStringLiteral("hostEdit"))->setText(host);
        d->findChild<QSpinBox*>(QStringLiteral("portSpin"))->setValue(port);
        d->findChild<QLineEdit*>(QStringLiteral("userEdit"))->setText(user);
        d->findChild<QLineEdit*>(QStringLiteral("passwdEdit"))->setText(passwd);
        if (accept)
            d->accept();
        else
            d->reject();
    });
}

class MonRig {
public:
    MonRig()
        : settings(QCoreApplication::applicationName())
        , window(&settings)
    {
        QObject::connect(&window, &Remote::RemoteWidget::logMessage, [this](const QString& t) { logs.append(t); });
    }

    // Starts the device and sets the dialog's values (the password included).
    bool startDevice(const QStringList& args, const QString& passwd = QStringLiteral("secret"))
    {
        if (!device.start(args))
            return false;
        answerDialog(window.configDialog(), QStringLiteral("127.0.0.1"), device.port(), QStringLiteral("op"), passwd);
        window.optionsPressed();
        return window.configDialog()->hasPassword();
    }

    bool waitForLog(const QString& line, int ms = 8000)
    {
        QDeadlineTimer deadline(ms);
        while (!logs.contains(line) && !deadline.hasExpired())
            QTest::qWait(5);
        return logs.contains(line);
    }

    bool connectAndLogin(const QStringList& args)
    {
        if (!startDevice(args))
            return false;
        window.connectRemote();
        return waitForLog(QStringLiteral("Logged in"));
    }

    MonWidget* form() { return window.form(); }
    Remote::Process::STATE receiverState() { return window.dataRecv()->state(); }

    DeviceFixture device;
    Remote::Settings settings;
    Remote::MonWidgetImpl window;
    QStringList logs;
};
