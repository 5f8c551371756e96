#pragma once
// A Remote::PasswordStore in memory that records every call.

#include <PasswordStore.h>

#include <QHash>
#include <QStringList>

class FakePasswordStore : public Remote::PasswordStore {
public:
    struct Shared {
        QHash<QString, QString> passwords;
        QStringList calls;
    };
    explicit FakePasswordStore(Shared* shared)
        : m_shared(shared)
    {
    }
    std::optional<QString> read(const QString& key) override
    {
        m_shared->calls << QStringLiteral("read ") + key;
        if (!m_shared->passwords.contains(key))
            return std::nullopt;
        return m_shared->passwords.value(key);
    }
    void write(const QString& key, const QString& password) override
    {
        m_shared->calls << QStringLiteral("write ") + key;
        m_shared->passwords.insert(key, password);
    }
    void remove(const QString& key) override
    {
        m_shared->calls << QStringLiteral("remove ") + key;
        m_shared->passwords.remove(key);
    }

private:
    Shared* m_shared;
};
