#pragma once
// One test's device: a private environment, zrdevsim with its HTTP side, the
// store "libzrprocremote" pointing at it, and a scripted password prompt.

#include "fakepasswordstore.h"

#include <Config.h>
#include <DeviceClient.h>
#include <devicefixture.h>
#include <remotetestenv.h>
#include <scriptedprompt.h>

#include <QStringList>

class DeviceRig {
public:
    // With a stored password the fake keyring holds "secret" for op.
    // Without fakeKeyring the default store is kept (none, as ZR_KEYRING=none).
    explicit DeviceRig(bool storedPassword = true, bool fakeKeyring = true)
        : m_fakeKeyring(fakeKeyring)
    {
        if (storedPassword)
            keyring.passwords.insert(passwordKeyFor(0), QStringLiteral("secret"));
        ScriptedPrompt::install(&prompts, &answers, &passwords);
    }
    ~DeviceRig()
    {
        Remote::Prompt::install(nullptr);
        ZrProc::setPasswordStore(nullptr);
    }

    bool start(const QStringList& faults = {}, const QStringList& args = {})
    {
        if (!device.startHttp(faults, args))
            return false;
        setAddress(device.procUrl());
        // The keyring key names the port, known only now.
        if (keyring.passwords.contains(passwordKeyFor(0))) {
            keyring.passwords.insert(passwordKeyFor(device.httpPort()), keyring.passwords.take(passwordKeyFor(0)));
        }
        if (m_fakeKeyring)
            ZrProc::setPasswordStore(std::make_unique<FakePasswordStore>(&keyring));
        return true;
    }
    static void setAddress(const QString& hostname, const QString& user = QStringLiteral("op"))
    {
        Config store(QStringLiteral("libzrprocremote"), Config::User);
        store.setGroup(QStringLiteral("host"));
        store.writeEntry(QStringLiteral("hostname"), hostname);
        store.writeEntry(QStringLiteral("user"), user.isNull() ? QString() : user);
        store.sync();
    }
    static QString passwordKeyFor(quint16 port)
    {
        return QStringLiteral("libzrprocremote/op@127.0.0.1:%1").arg(port);
    }
    QString passwordKey() const { return passwordKeyFor(device.httpPort()); }
    // zrdevsim's request lines so far, without the "HTTP " prefix.
    QStringList requests()
    {
        QStringList out;
        for (const QString& l : device.events()) {
            if (l.startsWith(QStringLiteral("HTTP ")))
                out << l.mid(5);
        }
        return out;
    }

    RemoteTestEnv env;
    DeviceFixture device;
    FakePasswordStore::Shared keyring;
    QStringList prompts;
    QList<bool> answers;
    QList<std::optional<QString>> passwords;

private:
    bool m_fakeKeyring;
};
