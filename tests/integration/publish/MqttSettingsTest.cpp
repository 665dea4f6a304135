// The [Mqtt] section of qzmsys.cfg: defaults, usable values, and unusable ones named with the
// default used instead (the password never named).

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/ConfigFile.h"
#include "publish/MqttSettings.h"

namespace qzm::test {
namespace {

// Puts settings text into a real file, reads it back and checks both the resulting struct and the
// list of problems. Read sets the given section behind an unrelated [Link] section in a temporary
// folder, which is gone once Read returns, so the settings cannot lean on the file afterwards. The
// tests go from no section, to a value for all ten keys, to one unusable value at a time.
MqttSettings Read(const QByteArray& section, QStringList* problems) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("qzmsys.cfg"));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[Link]\nUnlockByte=A5\n" + section);
  file.close();
  return ReadMqttSettings(ConfigFile(path), problems);
}

TEST(MqttSettings, DefaultsWhenTheSectionIsMissing) {
  QStringList problems;
  const MqttSettings s = Read({}, &problems);
  EXPECT_TRUE(problems.isEmpty());
  EXPECT_FALSE(s.Enabled());
  EXPECT_EQ(s.port, 1883);
  EXPECT_FALSE(s.tls);
  EXPECT_EQ(s.topicPrefix, "qzm");
  EXPECT_TRUE(s.discovery);
  EXPECT_EQ(s.discoveryPrefix, "homeassistant");
  EXPECT_FALSE(s.commands);
}

TEST(MqttSettings, UsableValuesAreTaken) {
  QStringList problems;
  const MqttSettings s = Read(
      "[Mqtt]\nHost=broker.lan\nPort=8883\nUser=station\nPassword=se#cret/\nTls=1\n"
      "CaFile=/etc/ca.pem\nTopicPrefix=solar/roof\nDiscovery=0\nDiscoveryPrefix=ha\nCommands=1\n",
      &problems);
  EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
  EXPECT_EQ(s.host, "broker.lan");
  EXPECT_EQ(s.port, 8883);
  EXPECT_EQ(s.user, "station");
  // The # and the trailing / have to survive: a reader that took # for the start of a comment
  // would leave just "se".
  EXPECT_EQ(s.password, "se#cret/");
  EXPECT_TRUE(s.tls);
  EXPECT_EQ(s.caFile, "/etc/ca.pem");
  EXPECT_EQ(s.topicPrefix, "solar/roof");
  EXPECT_FALSE(s.discovery);
  EXPECT_EQ(s.discoveryPrefix, "ha");
  EXPECT_TRUE(s.commands);
}

TEST(MqttSettings, UnusableValuesAreNamedAndTheDefaultUsed) {
  const struct Case {
    const char* line;
    // Searched for anywhere in the problem, so a case may give the whole sentence or just its
    // start.
    const char* named;
  } cases[] = {
      {"Port=0", "Mqtt/Port \"0\" is not a port 1-65535: 1883 is used"},
      {"Port=70000", "Mqtt/Port \"70000\""},
      {"Port=mqtt", "Mqtt/Port \"mqtt\""},
      {"Tls=yes", "Mqtt/Tls \"yes\" is not 0 or 1: 0 is used"},
      {"Commands=2", "Mqtt/Commands \"2\" is not 0 or 1: 0 is used"},
      {"Discovery=on", "Mqtt/Discovery \"on\" is not 0 or 1: 1 is used"},
      {"TopicPrefix=qzm/#", "Mqtt/TopicPrefix \"qzm/#\" is not a topic without wildcards: qzm"},
      {"DiscoveryPrefix=/ha", "Mqtt/DiscoveryPrefix \"/ha\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    QStringList problems;
    const MqttSettings s =
        Read(QByteArray("[Mqtt]\nHost=h\nPassword=never-shown\n") + c.line + "\n", &problems);
    // Exactly one: the good Host and Password lines must raise nothing, and problems[0] below
    // needs an entry.
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].startsWith("qzmsys.cfg: ")) << problems[0].toStdString();
    EXPECT_TRUE(problems[0].contains(QLatin1String(c.named))) << problems[0].toStdString();
    EXPECT_FALSE(problems[0].contains("never-shown"));
    EXPECT_EQ(s.port, 1883);
    EXPECT_FALSE(s.tls);
    EXPECT_FALSE(s.commands);
    // Discovery falls back to 1, so "on" ends up true through the default, not because the word
    // was understood.
    EXPECT_TRUE(s.discovery);
    EXPECT_EQ(s.topicPrefix, "qzm");
    EXPECT_EQ(s.discoveryPrefix, "homeassistant");
  }
}

}  // namespace
}  // namespace qzm::test
