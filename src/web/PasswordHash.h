#pragma once
// The web login's password, stored only as a salted PBKDF2 hash:
// "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>".

#include <QByteArray>
#include <QString>

namespace qzm {

constexpr int kPasswordIterations = 100000;

// A new hash of `password` with a fresh random salt.
QString MakePasswordHash(const QString& password, int iterations = kPasswordIterations);
// The same with a given salt (for tests).
QString PasswordHashWithSalt(const QString& password, const QByteArray& salt, int iterations);
// Whether `password` gives `stored`; compared in constant time. A malformed `stored` matches
// nothing.
bool PasswordMatches(const QString& password, const QString& stored);

}  // namespace qzm
