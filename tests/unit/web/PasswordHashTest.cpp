// The web login's stored hash: only the right password matches, and a stored text that is
// not a whole hash matches nothing (not even the empty password).

#include <gtest/gtest.h>

#include "web/PasswordHash.h"

#include <QStringList>

namespace qzm {
namespace {

constexpr int kFast = 1000;  // the iteration count is stored with the hash

TEST(PasswordHash, OnlyTheRightPasswordMatches) {
  const QString stored = MakePasswordHash(QStringLiteral("sonne über 42"), kFast);
  EXPECT_TRUE(stored.startsWith(QLatin1String("pbkdf2-sha256$1000$")));
  EXPECT_FALSE(stored.contains(QLatin1String("sonne")));
  EXPECT_TRUE(PasswordMatches(QStringLiteral("sonne über 42"), stored));
  for (const char* wrong : {"", "sonne uber 42", "sonne über 4", "sonne über 42 "})
    EXPECT_FALSE(PasswordMatches(QString::fromUtf8(wrong), stored)) << wrong;
  // A fresh salt each time: the same password never gives the same text.
  EXPECT_NE(MakePasswordHash(QStringLiteral("sonne über 42"), kFast), stored);
}

TEST(PasswordHash, AKnownHashReadsBack) {
  const QByteArray salt = QByteArrayLiteral("0123456789abcdef");
  const QString stored = PasswordHashWithSalt(QStringLiteral("pw"), salt, kFast);
  EXPECT_TRUE(PasswordMatches(QStringLiteral("pw"), stored));
  EXPECT_EQ(stored, PasswordHashWithSalt(QStringLiteral("pw"), salt, kFast));
}

TEST(PasswordHash, MalformedStoredTextsMatchNothing) {
  const QString good = PasswordHashWithSalt(QStringLiteral("pw"), "saltsalt", kFast);
  const QStringList parts = good.split(QLatin1Char('$'));
  const QStringList broken = {
      QString(),
      QStringLiteral("pw"),
      QStringLiteral("pbkdf2-sha1$1000$") + parts[2] + QLatin1Char('$') + parts[3],
      QStringLiteral("pbkdf2-sha256$0$") + parts[2] + QLatin1Char('$') + parts[3],
      QStringLiteral("pbkdf2-sha256$x$") + parts[2] + QLatin1Char('$') + parts[3],
      QStringLiteral("pbkdf2-sha256$1000$$") + parts[3],
      QStringLiteral("pbkdf2-sha256$1000$") + parts[2] + QStringLiteral("$AAAA"),
      good + QStringLiteral("$extra"),
  };
  for (const QString& stored : broken) {
    EXPECT_FALSE(PasswordMatches(QStringLiteral("pw"), stored)) << stored.toStdString();
    EXPECT_FALSE(PasswordMatches(QString(), stored)) << stored.toStdString();
  }
}

}  // namespace
}  // namespace qzm
