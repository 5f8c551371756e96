#pragma once
// Where the device's proc.cgi lives: store "libzrprocremote", group "host",
// entries "hostname" and "user", read at every call.

#include <QString>
#include <QUrl>

namespace ZrProc {

inline constexpr char StoreName[] = "libzrprocremote";
inline constexpr char HostGroup[] = "host";
inline constexpr char HostnameEntry[] = "hostname";
inline constexpr char UserEntry[] = "user";

// Empty when hostname is a usable proc.cgi address, else the reason.
QString addressError(const QString& hostname);
// The address with its last 8 characters replaced by "fpgacfg.cgi", or a null
// string when the address is not usable.
QString fpgaBase(const QString& hostname);

struct DeviceAddress {
    QString hostname;
    QUrl url;
    QString user;
    // The keyring key of the user's password on this device.
    QString passwordKey() const;
};

// Reads the store; with needUser the user entry must hold a valid user too.
bool readDeviceAddress(DeviceAddress* out, bool needUser, QString* error);

} // namespace ZrProc
