#pragma once
// Where the connection dialog keeps a password between runs.

#include <QString>
#include <memory>
#include <optional>

namespace Remote {

class PasswordStore {
public:
    virtual ~PasswordStore() = default;
    // The stored password, or nothing when none is stored or the store does not answer.
    virtual std::optional<QString> read(const QString& key) = 0;
    virtual void write(const QString& key, const QString& password) = 0;
    virtual void remove(const QString& key) = 0;
};

// The system keyring, or null when ZR_KEYRING=none: the password is then held in
// memory only.
std::unique_ptr<PasswordStore> createDefaultPasswordStore();

} // namespace Remote
