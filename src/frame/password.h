#pragma once
// Operator passwords are kept as libsodium password hashes only.
#include <QString>

namespace tessaly {

// A new hash of password (crypto_pwhash_str); raises on failure.
QString HashPassword(const QString& password);
// True when password matches the stored hash; false for anything else,
// a malformed hash included.
bool VerifyPassword(const QString& storedHash, const QString& password);

}  // namespace tessaly
