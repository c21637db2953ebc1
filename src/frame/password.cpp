#include "frame/password.h"

#include <sodium.h>

#include "platform/handler.h"

namespace tessaly {
namespace {

void InitSodium() {
  static const bool ok = sodium_init() >= 0;
  if (!ok) throw AppError(QStringLiteral("The password library cannot start"));
}

}  // namespace

QString HashPassword(const QString& password) {
  InitSodium();
  QByteArray pw = password.toUtf8();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw AppError(QStringLiteral("Out of memory while hashing a password"));
  sodium_memzero(pw.data(), static_cast<size_t>(pw.size()));
  return QString::fromLatin1(out);
}

bool VerifyPassword(const QString& storedHash, const QString& password) {
  InitSodium();
  QByteArray hash = storedHash.toLatin1();
  if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  QByteArray pw = password.toUtf8();
  bool ok = crypto_pwhash_str_verify(hash.constData(), pw.constData(),
                                     static_cast<unsigned long long>(pw.size())) == 0;
  sodium_memzero(pw.data(), static_cast<size_t>(pw.size()));
  return ok;
}

}  // namespace tessaly
