/*
 * Hashes and checks login passwords with libsodium, and keeps passwords that must be given back in
 * the keyring. RememberPassword and RecallPassword find the same entry because both build its key
 * from section and value.
 */
#include "core/password.h"
#include "platform/prompter.h"
#include "platform/secrets.h"

#include <sodium.h>

namespace vrn_main {

namespace {
bool sodiumReady()
{
    // sodium_init gives 1 when already initialised, so just a negative result is a failure; it is
    // remembered for the run.
    static const bool ok = sodium_init() >= 0;
    return ok;
}
} // namespace

QString HashPassword(const QString& password)
{
    if (!sodiumReady())
        return {};
    // Must stay the same conversion as in VerifyPassword, or stored hashes stop matching.
    const QByteArray plain = password.toUpper().toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, plain.constData(), static_cast<unsigned long long>(plain.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return {};
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString& typed, const QString& stored)
{
    if (!sodiumReady() || stored.isEmpty())
        return false;
    const QByteArray plain = typed.toUpper().toUtf8();
    const QByteArray hash = stored.toLatin1();
    // Salt and cost limits are read from the hash itself, so hashes made with other limits still
    // verify.
    return crypto_pwhash_str_verify(hash.constData(), plain.constData(),
                                    static_cast<unsigned long long>(plain.size()))
           == 0;
}

bool RememberPassword(const QString& section, const QString& value, const QString& password)
{
    const QString key = platform::SecretKey(section, value);
    if (password.isEmpty()) {
        // Nothing kept is as good as forgotten.
        QString old;
        // False just when an entry was read but could not be deleted.
        return !platform::ReadSecret(key, old) || platform::DeleteSecret(key);
    }
    QString reason;
    if (platform::StoreSecret(key, password, &reason))
        return true;
    platform::Message(QStringLiteral("Your password cannot be remembered: ") + reason + QLatin1Char('.'));
    return false;
}

QString RecallPassword(const QString& section, const QString& value)
{
    QString password;
    platform::ReadSecret(platform::SecretKey(section, value), password);
    return password;
}

} // namespace vrn_main
