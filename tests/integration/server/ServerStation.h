#pragma once
// A station's installation on the test server: its system database in a folder of the server's
// own per test, a reader login for viewers, the storage stack of a station or a viewer, and
// recorded cycles.

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include "Installation.h"
#include "LinkFixture.h"
#include "ServerFixture.h"
#include "ServerMove.h"
#include "StorageFixture.h"
#include "core/ConfigFile.h"
#include "station/PlantModel.h"
#include "storage/InstallationPaths.h"

namespace qzm::test {

inline const QString kViewer = QStringLiteral("QZMVIEW");
inline const QString kViewerPassword = QStringLiteral("view-key");

// The storage stack of one program (the station or a viewer) on an installation folder.
struct Stack {
  Stack(const QString& home, Clock& clock, bool viewer, WriterPauses pauses = {}) {
    install = ReadInstallation(home);
    install.Viewer = viewer;
    dm = std::make_unique<TDM>(state, install, ui);
    recorder = std::make_unique<HistoryRecorder>(state, clock, ui, *dm, pauses);
    settings = std::make_unique<SettingsRecord>(state, clock, ui, *dm, *recorder);
    settings->UserLanguageID = [] { return 1033; };
  }
  ~Stack() {
    settings.reset();
    recorder.reset();
    dm.reset();
  }
  SharedState state;
  Installation install;
  RecordingUi ui;
  std::unique_ptr<TDM> dm;
  std::unique_ptr<HistoryRecorder> recorder;
  std::unique_ptr<SettingsRecord> settings;
};

class ServerStation : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    QString error;
    ASSERT_TRUE(BuildInstallation(home_.path(), &error)) << error.toStdString();
    // A folder of the server's own per test, for the system database and the year files.
    const QString name =
        QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    folder_ = QDir(Server().DataDir()).filePath(name);
    ASSERT_TRUE(QDir().mkpath(folder_));
    clock.set(QDateTime(QDate(2026, 6, 15), QTime(9, 58)));
  }

  // Points the installation in `home` at the server's folder with user and password.
  void UseServer(const QString& home, const QString& user, const QString& password) {
    ConfigFile cfg(home + QStringLiteral("/qzmsys.cfg"));
    cfg.Set(QStringLiteral("Database/Server"), Server().Server());
    cfg.Set(QStringLiteral("Database/Path"), folder_);
    cfg.Set(QStringLiteral("Database/User"), user);
    cfg.Set(QStringLiteral("Database/Password"), password);
    cfg.Set(QStringLiteral("Database/Readers"), kViewer);
    ASSERT_TRUE(cfg.Save());
  }

  // The station's system database on the server, and the viewer's login.
  void PrepareServer() {
    UseServer(home_.path(), QStringLiteral("SYSDBA"), Server().Password());
    QString error;
    const QString system =
        Server().Server() + QLatin1Char(':') + QDir(folder_).filePath("QZMSYSTEM.FDB");
    ASSERT_TRUE(CreateSystemDatabase(system, {QStringLiteral("SYSDBA"), Server().Password()},
                                     {kViewer}, &error))
        << error.toStdString();
    CreateViewerLogin();
  }

  // The viewers' user on the server (users are the server's, not a database's: any database
  // serves to create one).
  void CreateViewerLogin() {
    QString error;
    const QString scratch = QDir(QFileInfo(folder_).fileName()).filePath("logins.fdb");
    ASSERT_TRUE(Server().CreateDatabase(scratch, &error)) << error.toStdString();
    ASSERT_TRUE(Server().Exec(
        scratch,
        {QStringLiteral("CREATE OR ALTER USER %1 PASSWORD '%2'").arg(kViewer, kViewerPassword)},
        &error))
        << error.toStdString();
  }

  // Rows read through the server as SYSDBA.
  std::vector<QVariantList> ServerRows(const QString& file, const QString& sql) {
    const QString name = QStringLiteral("server-rows");
    std::vector<QVariantList> rows;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
      db.setDatabaseName(Server().Server() + QLatin1Char(':') + QDir(folder_).filePath(file));
      db.setUserName(QStringLiteral("SYSDBA"));
      db.setPassword(Server().Password());
      EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
      QSqlQuery q(db);
      EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
      while (q.next()) {
        QVariantList row;
        for (int c = 0; c < q.record().count(); ++c) row << q.value(c);
        rows.push_back(row);
      }
      db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
  }

  QTemporaryDir home_;
  QString folder_;
  Clock clock;
};

class ServerRecording : public ServerStation {
 protected:
  // The station records the 10:00 cycle of three inverters into the server.
  void RecordCycle(Stack& station, int hour, int minute) {
    clock.set(QDateTime(QDate(2026, 6, 15), QTime(hour, minute)));
    station.state.iProtocol = ProtoSerial;  // no transport is opened: the answers are put in place
    PlantModel plant(station.state, clock, station.ui.Ui(), *station.recorder);
    DeviceLink link(station.state, clock, LinearCalibration(), station.ui.Ui(), plant);
    link.Context().st.phase =
        LinkPhase::Connected;  // no transport: the test puts the answers in place
    link.FiveMinuteTick();
    LinkState& st = link.Context().st;
    InFlight& flight = link.CommandFlight();
    for (int guard = 0; guard < 5000; ++guard) {
      link.ExecutorTick();
      if (st.inProgress.isEmpty()) break;
      if (!flight.state().waiting) continue;
      const QString id = st.inProgress.Inverter();
      flight.Receive(InSlot(
          st.inProgress.Code() == kCodeChartData
              ? ChartAnswer(id, 0, {{{100, 920}, {120, 920}, {140, 920}, {160, 920}, {180, 920}}})
              : StatusAnswer(id, 0, {500, 300, 100, 920, 60})));
    }
    EXPECT_TRUE(st.inProgress.isEmpty()) << "the cycle did not end";
    link.DisConnect();
    EXPECT_TRUE(station.recorder->Flush(30000)) << "the cycle was not written";
  }
};

}  // namespace qzm::test
