#include "DeviceAddress.h"

#include <Config.h>
#include <ConfigDialogImpl.h>

#include <QRegularExpression>

namespace ZrProc {

QString addressError(const QString& hostname)
{
    if (hostname.isEmpty())
        return QStringLiteral("device address not configured (store libzrprocremote, group host, entry hostname)");
    // The dot matches any character, as the address has always been checked.
    static const QRegularExpression tail(QStringLiteral("proc.cgi\\z"));
    if (!tail.match(hostname).hasMatch())
        return QStringLiteral("invalid device address: it does not end in proc.cgi");
    const QUrl url(hostname, QUrl::StrictMode);
    if (!url.isValid())
        return QStringLiteral("invalid device address: %1").arg(url.errorString());
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QStringLiteral("invalid device address: the scheme must be http or https");
    if (url.host().isEmpty())
        return QStringLiteral("invalid device address: no host");
    if (!url.userInfo().isEmpty() || hostname.contains(QLatin1Char('@')))
        return QStringLiteral("invalid device address: user info is not allowed");
    if (url.hasQuery() || url.hasFragment())
        return QStringLiteral("invalid device address: a query or fragment is not allowed");
    return QString();
}

QString fpgaBase(const QString& hostname)
{
    if (!addressError(hostname).isEmpty())
        return QString();
    return hostname.left(hostname.size() - 8) + QStringLiteral("fpgacfg.cgi");
}

QString DeviceAddress::passwordKey() const
{
    const int def = url.scheme().toLower() == QLatin1String("https") ? 443 : 80;
    return QStringLiteral("libzrprocremote/%1@%2:%3").arg(user, url.host()).arg(url.port(def));
}

bool readDeviceAddress(DeviceAddress* out, bool needUser, QString* error)
{
    Config store(QString::fromLatin1(StoreName), Config::User);
    store.setGroup(QString::fromLatin1(HostGroup));
    const QString hostname = store.readEntry(QString::fromLatin1(HostnameEntry));
    const QString why = addressError(hostname);
    if (!why.isEmpty()) {
        *error = why;
        return false;
    }
    out->hostname = hostname;
    out->url = QUrl(hostname, QUrl::StrictMode);
    out->user = store.readEntry(QString::fromLatin1(UserEntry));
    if (needUser && out->user.isEmpty()) {
        *error = QStringLiteral("device user not configured (store libzrprocremote, group host, entry user)");
        return false;
    }
    if (needUser && !Remote::ConfigDialogImpl::isValidUser(out->user)) {
        *error = QStringLiteral("invalid device user (store libzrprocremote, group host, entry user): "
                                "only printable ASCII characters without blanks");
        return false;
    }
    return true;
}

} // namespace ZrProc
