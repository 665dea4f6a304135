/*
 * Turns a password into one text that carries its own iteration count and salt, and checks a
 * password against such a text. Making and checking share one PBKDF2 derivation. The check repeats
 * it with the count and salt it reads from the text, so hashes made with another count still
 * match.
 */
#include "PasswordHash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace qzm {

namespace {

constexpr int kHashBytes = 32;
constexpr int kSaltBytes = 16;
// Enough to make guessing slow; more only makes a login slow.
constexpr int kMaxIterations = 10000000;

QByteArray Derive(const QString& password, const QByteArray& salt, int iterations) {
  return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                            iterations, kHashBytes);
}

}  // namespace

QString PasswordHashWithSalt(const QString& password, const QByteArray& salt, int iterations) {
  // Base64 yields no '$', so PasswordMatches can split the text into exactly four parts.
  return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
      .arg(iterations)
      .arg(QString::fromLatin1(salt.toBase64()),
           QString::fromLatin1(Derive(password, salt, iterations).toBase64()));
}

QString MakePasswordHash(const QString& password, int iterations) {
  QByteArray salt(kSaltBytes, Qt::Uninitialized);
  for (char& byte : salt) byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
  return PasswordHashWithSalt(password, salt, iterations);
}

bool PasswordMatches(const QString& password, const QString& stored) {
  const QStringList parts = stored.split(QLatin1Char('$'));
  if (parts.size() != 4 || parts.at(0) != QLatin1String("pbkdf2-sha256")) return false;
  bool ok = false;
  const int iterations = parts.at(1).toInt(&ok);
  // The count comes from the stored text, so 0 or 10000001 is refused before any derivation
  // starts.
  if (!ok || iterations < 1 || iterations > kMaxIterations) return false;
  const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
  const QByteArray expected = QByteArray::fromBase64(parts.at(3).toLatin1());
  // The loop below reads kHashBytes bytes of both arrays, so the length must be settled here.
  if (salt.isEmpty() || expected.size() != kHashBytes) return false;
  const QByteArray given = Derive(password, salt, iterations);
  // Collects the differing bits of all bytes without leaving early.
  unsigned char difference = 0;
  for (int i = 0; i < kHashBytes; ++i)
    difference |= static_cast<unsigned char>(given.at(i) ^ expected.at(i));
  return difference == 0;
}

}  // namespace qzm
