#include "DeviceClient.h"

#include "DeviceAddress.h"
#include "DeviceFiles.h"

#include <PasswordStore.h>
#include <Prompt.h>
#include <RCLogin.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QUrlQuery>

#include <optional>

namespace ZrProc {

namespace {

enum class Failure { None, Device, Sticky };

struct Outcome {
    Failure failure = Failure::None;
    QString error;
    int status = 0;
    QByteArray body;
};

struct State {
    bool running = false;
    int batchDepth = 0;
    QString batchFailure;
    bool storeChosen = false;
    std::unique_ptr<Remote::PasswordStore> store;
    // Passwords of this run by keyring key, and which of them the keyring holds.
    QHash<QString, QString> memory;
    QSet<QString> inKeyring;
};

State& state()
{
    static State s;
    return s;
}

Remote::PasswordStore* passwordStore()
{
    State& s = state();
    if (!s.storeChosen) {
        s.store = Remote::createDefaultPasswordStore();
        s.storeChosen = true;
    }
    return s.store.get();
}

QNetworkAccessManager& manager()
{
    static QNetworkAccessManager* m = [] {
        auto* nam = new QNetworkAccessManager(QCoreApplication::instance());
        nam->setProxy(QNetworkProxy::NoProxy);
        nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        return nam;
    }();
    return *m;
}

struct ReplyDeleter {
    void operator()(QNetworkReply* r) const { r->deleteLater(); }
};

QString firstLine(const QByteArray& body)
{
    QByteArray line = body.left(body.indexOf('\n'));
    QString out;
    for (char c : line) {
        if (c >= 0x20 && c < 0x7f && out.size() < 200)
            out += QLatin1Char(c);
    }
    return out;
}

// One exchange with the device, waiting for its end.
Outcome exchange(const QUrl& url, const QByteArray& method, const QByteArray& body,
                 const QByteArray& authorization)
{
    const int timeout = transferTimeoutMs();
    QNetworkRequest req(url);
    req.setTransferTimeout(timeout);
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (!authorization.isEmpty())
        req.setRawHeader("Authorization", authorization);
    if (method == "POST")
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain"));

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        method == "POST" ? manager().post(req, body) : manager().get(req));
    QNetworkReply* r = reply.get();
    bool capped = false;
    bool tooLarge = false;
    QEventLoop loop;
    QTimer cap;
    cap.setSingleShot(true);
    QObject::connect(&cap, &QTimer::timeout, r, [&] {
        capped = true;
        r->abort();
    });
    auto checkSize = [&] {
        const QVariant len = r->header(QNetworkRequest::ContentLengthHeader);
        if (r->bytesAvailable() > MaxReplyBytes || (len.isValid() && len.toLongLong() > MaxReplyBytes)) {
            tooLarge = true;
            r->abort();
        }
    };
    QObject::connect(r, &QNetworkReply::metaDataChanged, r, checkSize);
    QObject::connect(r, &QNetworkReply::readyRead, r, checkSize);
    QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    cap.start(2 * timeout);
    if (!r->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    Outcome out;
    if (tooLarge) {
        out.failure = Failure::Device;
        out.error = QStringLiteral("reply too large");
        return out;
    }
    const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (capped || (!status.isValid()
                   && (r->error() == QNetworkReply::OperationCanceledError
                       || r->error() == QNetworkReply::TimeoutError))) {
        out.failure = Failure::Sticky;
        out.error = QStringLiteral("device did not answer within %1 ms").arg(capped ? 2 * timeout : timeout);
        return out;
    }
    if (!status.isValid()) {
        out.failure = Failure::Sticky;
        out.error = QStringLiteral("cannot reach device: %1").arg(r->errorString());
        return out;
    }
    out.status = status.toInt();
    out.body = r->readAll();
    if (out.body.size() > MaxReplyBytes) {
        out.failure = Failure::Device;
        out.error = QStringLiteral("reply too large");
        return out;
    }
    if (out.status >= 300 && out.status < 400) {
        out.failure = Failure::Device;
        out.error = QStringLiteral("device answered with a redirect to %1; not followed")
                        .arg(QString::fromLatin1(r->rawHeader("Location")).left(200));
    } else if (out.status == 401) {
        out.failure = Failure::Sticky;
        out.error = QStringLiteral("device refused the login: %1").arg(firstLine(out.body));
    } else if (out.status < 200 || out.status >= 300) {
        out.failure = Failure::Device;
        out.error = QStringLiteral("device answered %1 %2: %3")
                        .arg(out.status)
                        .arg(r->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
                             firstLine(out.body));
    }
    return out;
}

// Marks a call as running and ends it; a failure that makes the batch give up is kept.
class Call {
public:
    Call() { state().running = true; }
    ~Call() { state().running = false; }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
};

bool finish(const Outcome& out, QString* error)
{
    if (out.failure == Failure::None)
        return true;
    *error = out.error;
    State& s = state();
    if (out.failure == Failure::Sticky && s.batchDepth > 0 && s.batchFailure.isEmpty())
        s.batchFailure = out.error;
    return false;
}

bool refuseEarly(QString* error)
{
    State& s = state();
    if (s.running) {
        *error = QStringLiteral("device request already running");
        return true;
    }
    if (!s.batchFailure.isEmpty()) {
        *error = s.batchFailure;
        return true;
    }
    return false;
}

// No request runs or has failed in this batch, and the device address (with the login,
// for a signed request) reads.
bool readyForRequest(bool signing, DeviceAddress* dev, QString* error)
{
    return !refuseEarly(error) && readDeviceAddress(dev, signing, error);
}

QString pathQuery(const QString& path)
{
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("path"), path);
    return q.toString(QUrl::FullyEncoded);
}

QUrl withQuery(const QString& base, const QString& query)
{
    return QUrl(base + QLatin1Char('?') + query, QUrl::StrictMode);
}

std::optional<QString> password(const DeviceAddress& dev)
{
    State& s = state();
    const QString key = dev.passwordKey();
    if (s.memory.contains(key))
        return s.memory.value(key);
    if (Remote::PasswordStore* store = passwordStore()) {
        if (std::optional<QString> stored = store->read(key)) {
            s.memory.insert(key, *stored);
            s.inKeyring.insert(key);
            return stored;
        }
    }
    std::optional<QString> given = Remote::Prompt::current().password(
        nullptr, QStringLiteral("Device password"),
        QStringLiteral("Password for %1 on %2:").arg(dev.user, dev.url.host()));
    if (given)
        s.memory.insert(key, *given);
    return given;
}

void passwordAccepted(const QString& key)
{
    State& s = state();
    if (s.inKeyring.contains(key) || !s.memory.contains(key))
        return;
    if (Remote::PasswordStore* store = passwordStore())
        store->write(key, s.memory.value(key));
    s.inKeyring.insert(key);
}

void passwordRefused(const QString& key)
{
    State& s = state();
    s.memory.remove(key);
    s.inKeyring.remove(key);
    if (Remote::PasswordStore* store = passwordStore())
        store->remove(key);
}

// A signed request: a fresh nonce, then the request with its Authorization header.
bool signedRequest(const QString& base, const QString& query, const QByteArray& method,
                   const QByteArray& operation, const QByteArray& body, const DeviceAddress& dev,
                   int* status, QString* error)
{
    const std::optional<QString> pass = password(dev);
    if (!pass) {
        Outcome cancelled;
        cancelled.failure = Failure::Sticky;
        cancelled.error = QStringLiteral("no password given");
        return finish(cancelled, error);
    }
    Outcome hello = exchange(withQuery(dev.hostname, QStringLiteral("hello")), "GET", {}, {});
    if (hello.failure == Failure::None) {
        static const QRegularExpression form(QStringLiteral("\\AHELLO ([0-9a-f]{32})\\r?\\n?\\z"));
        if (hello.status != 200 || !form.match(QString::fromLatin1(hello.body)).hasMatch()) {
            hello.failure = Failure::Device;
            hello.error = QStringLiteral("device sent no valid nonce");
        }
    }
    if (!finish(hello, error))
        return false;
    const QByteArray nonce = hello.body.mid(6, 32);
    const QByteArray message = nonce + ' ' + operation + ' '
        + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
    const QByteArray auth = "ZR-HMAC " + dev.user.toLatin1() + ' ' + nonce + ' ' + RCLogin::mac(message, *pass);
    const Outcome out = exchange(withQuery(base, query), method, body, auth);
    *status = out.status;
    if (out.status == 401)
        passwordRefused(dev.passwordKey());
    else if (out.status >= 200 && out.status < 300)
        passwordAccepted(dev.passwordKey());
    return finish(out, error);
}

} // namespace

Batch::Batch()
{
    ++state().batchDepth;
}

Batch::~Batch()
{
    if (--state().batchDepth == 0)
        state().batchFailure.clear();
}

int transferTimeoutMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("ZR_DEVICE_TIMEOUT_MS", &ok);
    return ok && ms > 0 && ms <= 600000 ? ms : DefaultTimeoutMs;
}

bool requestRunning()
{
    return state().running;
}

void setPasswordStore(std::unique_ptr<Remote::PasswordStore> store)
{
    State& s = state();
    s.store = std::move(store);
    s.storeChosen = true;
    s.memory.clear();
    s.inKeyring.clear();
}

bool readDeviceFile(const QString& path, QByteArray* bytes, QString* error)
{
    if (!isDevicePath(path)) {
        *error = QStringLiteral("not a device file: %1").arg(path);
        return false;
    }
    DeviceAddress dev;
    if (!readyForRequest(false, &dev, error))
        return false;
    Call call;
    Outcome out = exchange(withQuery(dev.hostname, pathQuery(path)), "GET", {}, {});
    if (out.failure == Failure::None && out.status != 200) {
        out.failure = Failure::Device;
        out.error = QStringLiteral("device answered %1: %2").arg(out.status).arg(firstLine(out.body));
    }
    if (!finish(out, error))
        return false;
    *bytes = out.body;
    return true;
}

bool writeDeviceTable(const QString& path, const QByteArray& body, QString* error)
{
    if (!isTablePath(path)) {
        *error = QStringLiteral("not a device file: %1").arg(path);
        return false;
    }
    DeviceAddress dev;
    if (!readyForRequest(true, &dev, error))
        return false;
    Call call;
    int status = 0;
    if (!signedRequest(dev.hostname, pathQuery(path), "POST", "WRITE " + path.toLatin1(), body,
                       dev, &status, error))
        return false;
    if (status != 200) {
        *error = QStringLiteral("device answered %1 instead of 200").arg(status);
        return false;
    }
    return true;
}

bool switchFpgaMode(const QString& key, QString* error)
{
    if (!isFpgaMode(key)) {
        *error = QStringLiteral("not an FPGA mode: %1").arg(key);
        return false;
    }
    DeviceAddress dev;
    if (!readyForRequest(true, &dev, error))
        return false;
    Call call;
    int status = 0;
    return signedRequest(fpgaBase(dev.hostname), QStringLiteral("mode=") + key, "GET", "MODE " + key.toLatin1(),
                         {}, dev, &status, error);
}

} // namespace ZrProc
