/*
 * Hashes and checks login passwords with libsodium; both functions fold to upper case first and
 * report failure, as an empty hash or false, when the library cannot start.
 */
#include "app/password.h"

#include <sodium.h>

namespace vrn_main {

namespace {
// sodium_init returns 1 when already initialised, so only a negative value is a failure; the
// static keeps the first answer.
bool sodiumReady()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}
} // namespace

QString HashPassword(const QString& password)
{
    if (!sodiumReady())
        return {};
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
    return crypto_pwhash_str_verify(hash.constData(), plain.constData(),
                                    static_cast<unsigned long long>(plain.size()))
           == 0;
}

} // namespace vrn_main
