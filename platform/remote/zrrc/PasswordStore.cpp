#include "PasswordStore.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace Remote {

namespace {

const char* const KeyringService = "zrremote";
constexpr int KeyringTimeoutMs = 3000;

struct JobResult {
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString text;
};

// Runs a self-deleting keychain job to its end or the timeout; the result is
// copied out before the job goes away.
JobResult runJob(QKeychain::Job* job)
{
    QEventLoop loop;
    JobResult result;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* j) {
        result.finished = true;
        result.error = j->error();
        if (auto* r = qobject_cast<QKeychain::ReadPasswordJob*>(j))
            result.text = r->textData();
        loop.quit();
    });
    QTimer::singleShot(KeyringTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!result.finished)
        loop.exec();
    return result;
}

class KeyringPasswordStore : public PasswordStore {
public:
    std::optional<QString> read(const QString& key) override
    {
        if (m_dead)
            return std::nullopt;
        auto* job = new QKeychain::ReadPasswordJob(QLatin1String(KeyringService));
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(key);
        const JobResult r = runJob(job);
        if (r.finished && r.error == QKeychain::NoError)
            return r.text;
        if (!r.finished || r.error != QKeychain::EntryNotFound)
            m_dead = true;
        return std::nullopt;
    }

    void write(const QString& key, const QString& password) override
    {
        if (m_dead)
            return;
        auto* job = new QKeychain::WritePasswordJob(QLatin1String(KeyringService));
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(key);
        job->setTextData(password);
        const JobResult r = runJob(job);
        if (!r.finished || r.error != QKeychain::NoError)
            m_dead = true;
    }

    void remove(const QString& key) override
    {
        if (m_dead)
            return;
        auto* job = new QKeychain::DeletePasswordJob(QLatin1String(KeyringService));
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(key);
        runJob(job);
    }

private:
    // Once the keyring fails to answer it is not asked again in this run.
    bool m_dead = false;
};

} // namespace

std::unique_ptr<PasswordStore> createDefaultPasswordStore()
{
    if (qEnvironmentVariable("ZR_KEYRING") == QLatin1String("none"))
        return nullptr;
    return std::make_unique<KeyringPasswordStore>();
}

} // namespace Remote
