/*
 * Hashes and checks passwords with libsodium's crypto_pwhash string functions, initialising the
 * library once on first use.
 */
#include "Framework/Base/PasswordHash.h"

#include "Framework/Base/Exceptions.h"

#include <sodium.h>

namespace velmora::passwords {

namespace {
void ensureSodium()
{
  // The static runs sodium_init only once; 0 or 1 means ready. If the first call fails, every
  // later call throws as well.
  static const bool ready = sodium_init() >= 0;
  if (!ready)
    throw EFrameworkException(QStringLiteral("Die Kryptobibliothek konnte nicht gestartet werden."));
}
}  // namespace

QString Hash(const QString& password)
{
  ensureSodium();
  const QByteArray utf8 = password.toUtf8();
  char out[crypto_pwhash_STRBYTES];
  // Any non-zero result throws. On success, out holds a NUL-terminated ASCII string, which
  // fromLatin1 reads up to the NUL.
  if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw EFrameworkException(QStringLiteral("Für das Kennwort ist nicht genug Speicher frei."));
  return QString::fromLatin1(out);
}

bool Verify(const QString& storedHash, const QString& password)
{
  ensureSodium();
  const QByteArray hash = storedHash.toLatin1();
  const QByteArray utf8 = password.toUtf8();
  // Zero means the password matches. Any other result, a malformed hash included, gives false.
  return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size())) ==
         0;
}

bool IsHash(const QString& stored)
{
  // The full parse: a password as typed may well begin with "$argon2id$".
  if (!stored.startsWith(QLatin1String("$argon2id$")))
    return false;
  ensureSodium();
  const QByteArray text = stored.toLatin1();
  // A result of -1 means the text is not a valid hash for this algorithm. A result of 0 or 1 both
  // count as a hash, whether or not a rehash is due.
  return crypto_pwhash_str_needs_rehash(text.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}

}  // namespace velmora::passwords
