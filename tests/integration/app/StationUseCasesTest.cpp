// What the station does, on a real installation against the simulator: the one start-up that
// the window and the headless station share, the settings and inverter-list saves with their
// reconnect decisions, and the Wi-Fi module search of a station without a settings page.

#include "Installation.h"
#include "PlantConfig.h"
#include "app/HeadlessStation.h"
#include "app/HeadlessUi.h"
#include "core/Calibration.h"
#include "core/Texts.h"
#include "station/Station.h"
#include "storage/EmbeddedEngine.h"
#include "storage/InstallationPaths.h"
#include "support/DatabaseProbe.h"
#include "support/SimProcess.h"
#include "ui/BoxCloser.h"
#include "ui/main/LogPane.h"
#include "ui/main/TMainForm.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qzm {
namespace {

const QDateTime kNoon(QDate(2026, 6, 15), QTime(12, 0));

// An installation and a simulated plant reached over loopback UDP.
class StationTest : public ::testing::Test {
 public:
  void SetUp() override {
    PrepareEmbeddedEngine();
    home = dir.filePath(QStringLiteral("home"));
    QString error;
    ASSERT_TRUE(BuildInstallation(home, &error)) << error.toStdString();
    port = SimProcess::FreeUdpPort();
    localPort = SimProcess::FreeUdpPort();
  }
  void Configure(const std::function<void(PlantConfig&)>& change = {}) {
    PlantConfig plant;
    plant.ModemID = QStringLiteral("12345678");
    plant.HostIP = QStringLiteral("127.0.0.1");
    plant.HostPort = port;
    plant.LocalHostPort = localPort;
    plant.DayChartFrom = 1;
    plant.DayChartTo = 24;
    plant.InverterIDs = {QStringLiteral("2001"), QStringLiteral("4A02")};
    if (change) change(plant);
    QString error;
    ASSERT_TRUE(ConfigurePlant(home, plant, &error)) << error.toStdString();
  }
  std::unique_ptr<SimProcess> StartSim(const QStringList& more = {}) {
    auto sim = std::make_unique<SimProcess>(
        QStringList{"--home", home, "--modem-id", "12345678", "--inverters", "2001:0,4A02:4",
                    "--transport", "udp", "--listen-port", QString::number(port), "--reply-port",
                    QString::number(localPort), "--sun-time", "12:00"} +
        more);
    EXPECT_TRUE(sim->IsReady()) << sim->Error().toStdString();
    return sim;
  }

  QTemporaryDir dir;
  QString home;
  quint16 port = 0;
  quint16 localPort = 0;
};

// The headless station on the installation: its printed lines without time and level.
struct Headless {
  explicit Headless(const QString& home) : config(ReadStationConfig(home)) {
    clock.set(kNoon);
    EXPECT_TRUE(calibration.LoadCalibration(config.installation.HomeDir));
    station.Build(ui.Ui(headless));
  }
  ~Headless() { station.exitSaves(); }
  QStringList Lines() const {
    QStringList lines;
    for (const QString& line : printed.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
      lines << line.mid(26);  // "yyyy-MM-dd hh:mm:ss LEVEL "
    return lines;
  }

  SharedState state;
  StationConfig config;
  Clock clock;
  Calibration calibration;
  QString printed;
  QTextStream out{&printed};
  HeadlessUi ui{clock, out};
  Station station{state, config, clock, calibration};
  HeadlessStation headless{state, station, ui};
};

// The window on the installation.
struct Window {
  explicit Window(const QString& home) : config(ReadStationConfig(home)) {
    clock.set(kNoon);
    EXPECT_TRUE(calibration.LoadCalibration(config.installation.HomeDir));
    window =
        std::make_unique<TMainForm>(state, config, station, clock, CalibratedPower(calibration));
    station.Build(window->Ui(), &window->HostFields());
  }
  ~Window() { station.exitSaves(); }
  QStringList Lines() const {
    QStringList lines = window->MemoStatus->toPlainText().split(QLatin1Char('\n'));
    lines.removeAll(QString());
    return lines;
  }

  SharedState state;
  StationConfig config;
  Clock clock;
  Calibration calibration;
  Station station{state, config, clock, calibration};
  std::unique_ptr<TMainForm> window;
};

// The same installation started by either front end: the same lines in the same order, and
// the same decision to connect.
TEST_F(StationTest, WindowAndHeadlessRunTheSameStartUp) {
  BoxCloser boxes;
  const auto sim = StartSim();
  struct Case {
    const char* name;
    std::function<void(StationTest&)> setUp;
    bool connects;
  } cases[] = {
      {"first run", [](StationTest&) {}, false},
      {"no serial port chosen",
       [](StationTest& t) {
         t.Configure([](PlantConfig& p) {
           p.Protocol = ProtoSerial;
           p.ModemPort.clear();
         });
       },
       false},
      {"plant set up", [](StationTest& t) { t.Configure(); }, true},
  };
  for (const Case& c : cases) {
    c.setUp(*this);
    QStringList windowLines;
    bool windowConnects = false;
    {
      Window w(home);
      w.window->FormFirstShow();
      windowLines = w.Lines();
      windowConnects = QTest::qWaitFor([&] { return w.station.isConnected(); }, 2000);
    }
    Headless h(home);
    ASSERT_TRUE(h.headless.Start()) << c.name;
    EXPECT_EQ(h.Lines(), windowLines) << c.name;
    EXPECT_FALSE(windowLines.isEmpty()) << c.name;
    EXPECT_EQ(windowConnects, c.connects) << c.name;
    EXPECT_EQ(QTest::qWaitFor([&] { return h.station.isConnected(); }, 2000), c.connects) << c.name;
  }
}

// A save that changes the link while connected drops it for the caller to connect again and
// says nothing in a box; any other save keeps the link and is confirmed; a failed write takes
// nothing over.
TEST_F(StationTest, SettingsSaveDecidesTheReconnect) {
  Configure();
  const auto sim = StartSim();
  Headless h(home);
  ASSERT_TRUE(h.headless.Start());
  ASSERT_TRUE(QTest::qWaitFor([&] { return h.station.isConnected(); }, 5000));

  SettingsForm form = StoredSettings(h.state);
  form.SellPowerPrice = 6000;
  SettingsSaveResult saved = h.station.saveSettings(form);
  EXPECT_TRUE(saved.saved);
  EXPECT_FALSE(saved.reconnect);
  EXPECT_TRUE(saved.confirm);
  EXPECT_TRUE(h.station.isConnected());
  EXPECT_EQ(h.state.SellPowerPrice, 6000);

  form.CompanyName = QString(300, QLatin1Char('x'));  // longer than the column
  saved = h.station.saveSettings(form);
  EXPECT_FALSE(saved.saved);
  EXPECT_FALSE(saved.error.isEmpty());
  EXPECT_NE(h.state.CompanyName, form.CompanyName);
  EXPECT_TRUE(h.station.isConnected());

  form = StoredSettings(h.state);
  form.HostPort = SimProcess::FreeUdpPort();
  saved = h.station.saveSettings(form);
  EXPECT_TRUE(saved.saved);
  EXPECT_TRUE(saved.reconnect);
  EXPECT_FALSE(saved.confirm);
  EXPECT_FALSE(h.station.isConnected());
  EXPECT_EQ(h.state.HostPort, form.HostPort);
}

// A new list drops the link, is stored and connects again; a list the database refuses leaves
// the station with the list it had, and does not connect.
TEST_F(StationTest, InverterListSaveConnectsOrKeepsTheOldList) {
  Configure();
  const auto sim = StartSim();
  Headless h(home);
  ASSERT_TRUE(h.headless.Start());
  ASSERT_TRUE(QTest::qWaitFor([&] { return h.station.isConnected(); }, 5000));
  h.state.slot(2).KwhDay = 2.5;

  ListSaveResult saved = h.station.saveInverterListAndConnect(
      QStringLiteral("12345678"), {{QStringLiteral("4A02"), true}, {QStringLiteral("2001"), true}});
  EXPECT_TRUE(saved.saved);
  EXPECT_EQ(h.state.slot(1).InverterID, QStringLiteral("4A02"));
  EXPECT_EQ(h.state.slot(1).KwhDay, 2.5);  // kept inverters keep today's energy
  EXPECT_TRUE(QTest::qWaitFor([&] { return h.station.isConnected(); }, 5000));
  EXPECT_EQ(QueryRows(h.config.installation.SysDBFileName,
                      QStringLiteral("SELECT COUNT(*) FROM DETAILLIST"))
                .at(0)
                .at(0)
                .toInt(),
            2);

  ExecRows(h.config.installation.SysDBFileName,
           QStringLiteral("ALTER TABLE DETAILLIST ADD CONSTRAINT NO_DEAD CHECK (MIID <> 'DEAD')"),
           {{}});
  saved = h.station.saveInverterListAndConnect(QStringLiteral("87654321"),
                                               {{QStringLiteral("DEAD"), true}});
  EXPECT_FALSE(saved.saved);
  EXPECT_FALSE(saved.error.isEmpty());
  EXPECT_EQ(h.state.MaxInverterNum, 2);
  EXPECT_EQ(h.state.slot(1).InverterID, QStringLiteral("4A02"));
  EXPECT_EQ(h.state.slot(1).KwhDay, 2.5);
  EXPECT_EQ(h.state.ModemID, QStringLiteral("12345678"));
  EXPECT_FALSE(h.station.isConnected());
}

// The question comes first: a station whose question takes its default answer (No), as the
// headless one does, erases nothing and stays up.
TEST_F(StationTest, InitialisationAnsweredNoKeepsEverything) {
  Configure();
  Headless h(home);
  ASSERT_TRUE(h.headless.Start());
  h.station.initializeSystem();
  QTest::qWait(100);
  EXPECT_TRUE(h.printed.contains(LangText(h.state, Txt::AskReinitialise)));
  EXPECT_FALSE(h.state.bFirstRun);
  EXPECT_EQ(h.state.MaxInverterNum, 2);
  EXPECT_EQ(QueryRows(h.config.installation.SysDBFileName,
                      QStringLiteral("SELECT COUNT(*) FROM DETAILLIST"))
                .at(0)
                .at(0)
                .toInt(),
            2);
}

// Without a settings page the module search writes what the module says into the stored
// settings, as the page's save would.
TEST_F(StationTest, HeadlessModuleSearchStoresTheModulesSetting) {
  Configure([](PlantConfig& p) { p.HostIP = QStringLiteral("127.0.0.9"); });
  const quint16 modulePort = SimProcess::FreeUdpPort();
  const auto sim = StartSim({"--wifi-port", QString::number(modulePort)});
  QFile cfg(home + QStringLiteral("/qzmsys.cfg"));
  ASSERT_TRUE(cfg.open(QIODevice::Append));
  cfg.write("\n[Link]\nDiscoveryAddress=127.0.0.1\n");
  cfg.close();

  SharedState state;
  Clock clock;
  Calibration calibration;
  QString printed;
  QTextStream out(&printed);
  HeadlessUi ui(clock, out);
  const StationConfig config = ReadStationConfig(home);
  clock.set(kNoon);
  ASSERT_TRUE(calibration.LoadCalibration(config.installation.HomeDir));
  Station station(state, config, clock, calibration);
  station.UseDiscoveryPorts(SimProcess::FreeUdpPort(), modulePort);
  HeadlessStation headless(state, station, ui);
  station.Build(ui.Ui(headless));
  ASSERT_TRUE(headless.Start());

  station.searchModule();
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.HostIP == QStringLiteral("127.0.0.1"); }, 8000))
      << printed.toStdString();
  EXPECT_EQ(
      QueryRows(config.installation.SysDBFileName, QStringLiteral("SELECT HOSTIP FROM SYSTEMINFO"))
          .at(0)
          .at(0)
          .toString(),
      QStringLiteral("127.0.0.1"));
  EXPECT_TRUE(printed.contains(LangText(state, Txt::SettingsSaved)));
  station.exitSaves();
}

// A cycle the database cannot take waits; the station says once that the history is behind
// and once that it caught up, and the front ends that follow it hear both.
TEST_F(StationTest, TheStationSaysWhenTheHistoryFallsBehindAndCatchesUp) {
  Configure();
  Headless h(home);
  struct Listener : StationEvents {
    void RecordingChanged() override { ++changes; }
    int changes = 0;
  } listener;
  h.station.Listen(listener);
  ASSERT_TRUE(h.station.loadSettings());
  // The new year's file cannot be made: a plain file stands where the data folder was.
  const QString data = h.config.installation.HomeDir + QStringLiteral("Data");
  ASSERT_TRUE(QDir().rename(data, data + QStringLiteral(".kept")));
  QFile blocker(data);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  h.state.DayChartFrom = 0;
  h.state.slot(1).KwhFive = 0.01;
  h.state.slot(1).RecordDue = true;
  h.station.recorder().SaveCycle(QDateTime(QDate(2027, 1, 1), QTime(0, 5)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return h.station.recording().behind; }, 10000));
  EXPECT_EQ(h.station.recording().waiting, 1);
  EXPECT_EQ(h.station.recording().oldest, QDateTime(QDate(2027, 1, 1), QTime(0, 5)));

  blocker.remove();
  ASSERT_TRUE(QDir().rename(data + QStringLiteral(".kept"), data));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !h.station.recording().behind; }, 20000));
  const QStringList lines = h.Lines();
  EXPECT_EQ(lines
                .filter(QStringLiteral("History recording is behind since 2027-01-01 00:05 "
                                       "(cycles waiting: 1)."))
                .size(),
            1)
      << lines.join('\n').toStdString();
  EXPECT_EQ(lines.filter(QStringLiteral("History recording caught up")).size(), 1);
  EXPECT_EQ(listener.changes, 2);
  EXPECT_EQ(QueryRows(data + QStringLiteral("/2027.fdb"), "SELECT COUNT(*) FROM DETAILHISTORY")
                .front()
                .front()
                .toInt(),
            1);
}

}  // namespace
}  // namespace qzm
