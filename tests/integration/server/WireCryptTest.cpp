// A server whose connections are not encrypted (WireCrypt = Disabled) is named once per run in
// red when the station or a viewer first connects; an encrypting server and embedded files
// give no such line.

#include <QDir>
#include <QSqlQuery>

#include "ServerStation.h"

namespace qzm::test {
namespace {

const QString kInClear = QStringLiteral("is not encrypted");

// The red lines that say the history travels in clear.
QStringList InClear(const RecordingUi& ui) {
  QStringList lines;
  for (const RecordingUi::Line& line : ui.log)
    if (line.text.contains(kInClear)) {
      EXPECT_EQ(line.colour, LogColour::Red) << line.text.toStdString();
      lines << line.text;
    }
  return lines;
}

// What the server says of the connection: 'TRUE' or 'FALSE'.
QString WireEncrypted(QSqlDatabase& con) {
  QSqlQuery q(con);
  if (!q.exec(
          QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'WIRE_ENCRYPTED') FROM RDB$DATABASE")) ||
      !q.next())
    return QStringLiteral("unread");
  return q.value(0).toString();
}

class WireCrypt : public ServerStation {
 protected:
  // A second server of the program's own that does not encrypt (started on first use).
  static FirebirdServer& PlainServer() {
    static FirebirdServer server(QStringLiteral("Disabled"));
    return server;
  }
  static bool StartPlainServer(QString* error) {
    static QString startError;
    static const bool started = PlainServer().Start(&startError);
    *error = startError;
    return started;
  }

  // The installation in `home` on the plain server, with its system database there.
  void UsePlainServer(const QString& home) {
    QString error;
    ASSERT_TRUE(StartPlainServer(&error)) << error.toStdString();
    const QString folder = QDir(PlainServer().DataDir()).filePath(QFileInfo(folder_).fileName());
    ASSERT_TRUE(QDir().mkpath(folder));
    ConfigFile cfg(home + QStringLiteral("/qzmsys.cfg"));
    cfg.Set(QStringLiteral("Database/Server"), PlainServer().Server());
    cfg.Set(QStringLiteral("Database/Path"), folder);
    cfg.Set(QStringLiteral("Database/User"), QStringLiteral("SYSDBA"));
    cfg.Set(QStringLiteral("Database/Password"), PlainServer().Password());
    ASSERT_TRUE(cfg.Save());
    const QString system =
        PlainServer().Server() + QLatin1Char(':') + QDir(folder).filePath("QZMSYSTEM.FDB");
    if (QFileInfo::exists(QDir(folder).filePath("QZMSYSTEM.FDB"))) return;
    ASSERT_TRUE(CreateSystemDatabase(system, {QStringLiteral("SYSDBA"), PlainServer().Password()},
                                     {}, &error))
        << error.toStdString();
  }
};

TEST_F(WireCrypt, AServerThatDoesNotEncryptIsNamedOncePerRunWhenTheStationFirstConnects) {
  UsePlainServer(home_.path());
  Stack station(home_.path(), clock, false);
  // The engine's start before the start-up is not yet the run's first connection (the window
  // empties its log before the load).
  station.dm->StartEngine();
  EXPECT_TRUE(InClear(station.ui).isEmpty());

  ASSERT_TRUE(station.settings->LoadSettings()) << station.settings->LastError.toStdString();
  ASSERT_TRUE(station.dm->ConnectDetail(true));
  EXPECT_EQ(WireEncrypted(station.dm->DetailCon), "FALSE");
  const QStringList lines = InClear(station.ui);
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].contains(PlainServer().Server())) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].contains("travels the network in clear")) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].contains("WireCrypt = Required (or Enabled)")) << lines[0].toStdString();

  // Later connections of the run, and reconnections, say nothing more.
  ASSERT_TRUE(station.settings->LoadSettings());
  ASSERT_TRUE(station.dm->ConnectDetail(true, true));
  ASSERT_TRUE(station.dm->ConnectSys(true, true));
  EXPECT_EQ(InClear(station.ui).size(), 1);

  // A viewer's run on that server says it too, once.
  QTemporaryDir viewerHome;
  QString error;
  ASSERT_TRUE(BuildInstallation(viewerHome.path(), &error)) << error.toStdString();
  UsePlainServer(viewerHome.path());
  Stack viewer(viewerHome.path(), clock, true);
  ASSERT_TRUE(viewer.settings->LoadSettings()) << viewer.settings->LastError.toStdString();
  ASSERT_TRUE(viewer.settings->LoadSettings());
  EXPECT_EQ(InClear(viewer.ui).size(), 1);
}

TEST_F(WireCrypt, AnEncryptingServerAndEmbeddedFilesGiveNoSuchLine) {
  // The program's server has WireCrypt = Required.
  PrepareServer();
  Stack station(home_.path(), clock, false);
  station.dm->StartEngine();
  ASSERT_TRUE(station.settings->LoadSettings()) << station.settings->LastError.toStdString();
  ASSERT_TRUE(station.dm->ConnectDetail(true));
  EXPECT_EQ(WireEncrypted(station.dm->DetailCon), "TRUE");
  EXPECT_TRUE(InClear(station.ui).isEmpty());

  QTemporaryDir localHome;
  QString error;
  ASSERT_TRUE(BuildInstallation(localHome.path(), &error)) << error.toStdString();
  Stack local(localHome.path(), clock, false);
  local.dm->StartEngine();
  ASSERT_TRUE(local.settings->LoadSettings()) << local.settings->LastError.toStdString();
  ASSERT_TRUE(local.dm->ConnectDetail(true));
  EXPECT_TRUE(InClear(local.ui).isEmpty());
}

}  // namespace
}  // namespace qzm::test
