#include "platform/secrets.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace platform {

namespace {

const QString& service()
{
    static const QString s = QStringLiteral("VORN");
    return s;
}

// The keyring answers asynchronously: run one job to its end in a local loop.
// A keyring that does not answer within the limit counts as absent.
// The job deletes itself afterwards; its results stay readable until control
// goes back to the event loop.
bool runJob(QKeychain::Job& job, QString* error)
{
    job.setAutoDelete(false);
    // Never let the keyring library fall back to a plain-text file.
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    job.start();
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!done) {
        // The keyring may still answer later; the job then deletes itself.
        job.setAutoDelete(true);
        if (error)
            *error = QStringLiteral("the keyring did not answer");
        return false;
    }
    job.deleteLater();
    switch (job.error()) {
    case QKeychain::NoError:
        return true;
    case QKeychain::AccessDenied:
        if (error)
            *error = QStringLiteral("the keyring refused to keep it");
        return false;
    case QKeychain::EntryNotFound:
        if (error)
            *error = QStringLiteral("the keyring holds no such entry");
        return false;
    default:
        // The library's own text speaks of D-Bus and of programs it failed to
        // start; what the user needs to know is that no keyring runs.
        if (error)
            *error = QStringLiteral("no keyring (desktop secret service) is running");
        return false;
    }
}

bool noApplication(QString* error)
{
    if (QCoreApplication::instance())
        return false;
    if (error)
        *error = QStringLiteral("no keyring can be reached before the program has started");
    return true;
}

} // namespace

QString SecretKey(const QString& section, const QString& value)
{
    return section + QLatin1Char('/') + value;
}

bool StoreSecret(const QString& key, const QString& value, QString* error)
{
    if (noApplication(error))
        return false;
    auto* job = new QKeychain::WritePasswordJob(service());
    job->setKey(key);
    job->setTextData(value);
    return runJob(*job, error);
}

bool ReadSecret(const QString& key, QString& value)
{
    value.clear();
    if (noApplication(nullptr))
        return false;
    auto* job = new QKeychain::ReadPasswordJob(service());
    job->setKey(key);
    const bool ok = runJob(*job, nullptr);
    if (ok)
        value = job->textData();
    return ok;
}

bool DeleteSecret(const QString& key)
{
    if (noApplication(nullptr))
        return false;
    auto* job = new QKeychain::DeletePasswordJob(service());
    job->setKey(key);
    return runJob(*job, nullptr);
}

} // namespace platform
