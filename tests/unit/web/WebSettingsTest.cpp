// The [Web] section: each value read or its default kept with the problem named, and the
// rule that only the machine itself may reach a page without a login.

#include <gtest/gtest.h>

#include "core/ConfigFile.h"
#include "web/WebSettings.h"

#include <QFile>
#include <QTemporaryDir>

namespace qzm {
namespace {

const char* kHash = "pbkdf2-sha256$1000$c2FsdA==$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";

WebSettings Read(const QString& section, QStringList* problems) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("qzmsys.cfg"));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(("[Web]\n" + section).toUtf8());
  file.close();
  return ReadWebSettings(ConfigFile(path), problems);
}

TEST(WebSettings, ValuesAndTheirDefaults) {
  const struct Case {
    const char* lines;
    int port;
    const char* bind;
    bool login;
    bool mayListen;
    int problems;
  } cases[] = {
      {"", 8980, "127.0.0.1", false, true, 0},
      {"Port=0\n", 0, "127.0.0.1", false, true, 0},
      {"Port=8081\nBind=::1\n", 8081, "::1", false, true, 0},
      {"Port=65536\n", 8980, "127.0.0.1", false, true, 1},
      {"Port=web\nBind=lan\n", 8980, "127.0.0.1", false, true, 2},
      // Beyond loopback only with a user and a hash.
      {"Bind=0.0.0.0\n", 8980, "0.0.0.0", false, false, 0},
      {"Bind=192.168.1.5\nUser=op\n", 8980, "192.168.1.5", false, false, 0},
      {"Bind=0.0.0.0\nUser=op\nPasswordHash=", 8980, "0.0.0.0", false, false, 0},
      // A password in the clear is no login, and is named without its value.
      {"Bind=0.0.0.0\nUser=op\nPasswordHash=secret1\n", 8980, "0.0.0.0", false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    QStringList problems;
    const WebSettings s = Read(QString::fromLatin1(c.lines), &problems);
    EXPECT_EQ(s.port, c.port);
    EXPECT_EQ(s.bind, QHostAddress(QString::fromLatin1(c.bind)));
    EXPECT_EQ(s.HasLogin(), c.login);
    EXPECT_EQ(s.MayListen(), c.mayListen);
    EXPECT_EQ(problems.size(), c.problems) << problems.join('\n').toStdString();
    EXPECT_FALSE(problems.join(' ').contains(QLatin1String("secret1")));
  }
  QStringList problems;
  const WebSettings lan =
      Read(QStringLiteral("Bind=0.0.0.0\nUser=op\nPasswordHash=") + QLatin1String(kHash) +
               QStringLiteral("\nCertificate=/c.pem\nKey=/k.pem\n"),
           &problems);
  EXPECT_TRUE(lan.HasLogin());
  EXPECT_TRUE(lan.MayListen());
  EXPECT_TRUE(lan.Https());
  EXPECT_TRUE(problems.isEmpty());
}

}  // namespace
}  // namespace qzm
