#pragma once
// The connection dialog: host, port, user and password of the device.
// Host, port and user live in the settings group current at construction;
// the password only in a PasswordStore (the keyring) or in memory.

#include "PasswordStore.h"

#include <QDialog>
#include <memory>

namespace Ui {
class ConfigDialog;
}

namespace Remote {

class Settings;

class ConfigDialogImpl : public QDialog {
    Q_OBJECT
public:
    static constexpr int DefaultPort = 4411;
    static constexpr int MaxUserLength = 64;

    // store null: the default store (keyring, or memory only with ZR_KEYRING=none).
    ConfigDialogImpl(Settings* settings, QWidget* parent = nullptr, const char* name = nullptr,
                     bool modal = false, Qt::WindowFlags f = {},
                     std::unique_ptr<PasswordStore> store = nullptr);
    ~ConfigDialogImpl() override;

    QString host() const { return m_host; }
    unsigned short port() const { return m_port; }
    QString user() const { return m_user; }
    QString passwd() const { return m_passwd; }
    bool hasPassword() const { return m_hasPassword; }

    // Empty when the values are acceptable, else the reason shown to the user.
    static QString validate(const QString& host, const QString& user);
    static bool isValidUser(const QString& user);

    // The label that shows why an accept was refused.
    QString reason() const;

public slots:
    void accept() override;
    void reject() override;

private:
    QString storeKey() const;
    void showValues();

    std::unique_ptr<Ui::ConfigDialog> m_ui;
    Settings* m_settings;
    QString m_group;
    std::unique_ptr<PasswordStore> m_store;
    QString m_host;
    unsigned short m_port = DefaultPort;
    QString m_user;
    QString m_passwd;
    bool m_hasPassword = false;
};

} // namespace Remote
