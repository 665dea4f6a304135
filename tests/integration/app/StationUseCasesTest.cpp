// What the station does, on a real installation against the simulator: the one start-up that
// the window and the headless station share, the settings and inverter-list saves with their
// reconnect decisions and the settings check, what an operator's command needs before it is
// queued, and the Wi-Fi module search of a station without a settings page.

#include "Installation.h"
#include "PlantConfig.h"
#include "app/HeadlessStation.h"
#include "app/HeadlessUi.h"
#include "core/Calibration.h"
#include "core/Texts.h"
#include "link/CommandQueues.h"
#include "link/FrameCodec.h"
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
#include <QUdpSocket>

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

StationConfig ConfigOf(const QString& home, bool viewer) {
  StationConfig config = ReadStationConfig(home);
  config.installation.Viewer = viewer;
  return config;
}

// The headless station on the installation: its printed lines without time and level.
struct Headless {
  explicit Headless(const QString& home, bool viewer = false,
                    const std::function<void(Station&)>& beforeBuild = {})
      : config(ConfigOf(home, viewer)) {
    clock.set(kNoon);
    EXPECT_TRUE(calibration.LoadCalibration(config.installation.HomeDir));
    if (beforeBuild) beforeBuild(station);
    station.Build(ui.Ui(headless), ui);
  }
  ~Headless() { station.exitSaves(); }
  static QStringList LinesOf(const QString& text) {
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
      lines << line.mid(26);  // "yyyy-MM-dd hh:mm:ss LEVEL "
    return lines;
  }
  QStringList Lines() const { return LinesOf(printed); }
  // The warning and error boxes, as "[caption] text".
  QStringList Boxes() const { return LinesOf(problems); }

  SharedState state;
  StationConfig config;
  Clock clock;
  Calibration calibration;
  QString printed, problems;
  QTextStream out{&printed};
  QTextStream err{&problems};
  // The headless output, and the control panel's info line a window would show.
  struct InfoUi : HeadlessUi {
    using HeadlessUi::HeadlessUi;
    void SetControlInfo(const QString& text) override { info << text; }
    QStringList info;
  } ui{clock, out, err};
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
    station.Build(window->Ui(), *window, &window->HostFields());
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

// A form the settings check refuses is not written, whoever hands it in: the result names the
// problem as the settings page would, memory and the settings row keep what they had.
TEST_F(StationTest, SettingsSaveRefusesAFormTheCheckRefuses) {
  Configure();
  Headless h(home);
  ASSERT_TRUE(h.headless.Start());
  const auto storedPort = [&] {
    return QueryRows(h.config.installation.SysDBFileName,
                     QStringLiteral("SELECT HOSTPORT FROM SYSTEMINFO"))
        .at(0)
        .at(0)
        .toInt();
  };
  const int before = h.state.HostPort;
  SettingsForm form = StoredSettings(h.state);
  form.HostPort = 80;
  const SettingsSaveResult saved = h.station.saveSettings(form);
  EXPECT_FALSE(saved.saved);
  EXPECT_EQ(saved.problem.field, SettingsField::HostPort);
  EXPECT_EQ(saved.problem.text, 422);
  EXPECT_EQ(saved.error, LangText(h.state, Txt::BadHostPort));
  EXPECT_EQ(h.state.HostPort, before);
  EXPECT_EQ(storedPort(), before);
}

// What a command needs, decided by the station for every front end: the table runs the
// operator's three commands through a connected station at different hours, then through the
// same station disconnected, and through a viewer of the installation. Only a command that
// may go reaches the link's manual queue (a switch and a limit with their status read).
TEST_F(StationTest, CommandsGoOnlyWhenTheStationMaySendThem) {
  Configure([](PlantConfig& p) {
    p.DayChartFrom = 6;
    p.DayChartTo = 20;
  });
  const auto sim = StartSim();
  using K = CommandKind;
  using O = CommandOutcome;
  struct Case {
    const char* name;
    int hour;
    K kind;
    const char* id;
    int percent;
    O outcome;
  };
  const auto ask = [](Station& station, const Case& c) {
    switch (c.kind) {
      case K::Status:
        return station.requestStatus(QString::fromLatin1(c.id));
      case K::Switch:
        return station.switchInverter(QString::fromLatin1(c.id), true);
      case K::Limit:
        return station.limitPower(QString::fromLatin1(c.id), c.percent);
    }
    return O::Refused;
  };
  const auto run = [&](Headless& h, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      h.clock.set(QDateTime(kNoon.date(), QTime(c.hour, 0)));
      h.station.link().Context().queues.Clear();
      EXPECT_EQ(ask(h.station, c), c.outcome);
      const int queued = c.outcome != O::Queued ? 0 : c.kind == K::Status ? 1 : 2;
      EXPECT_EQ(h.station.link().Queues().Count(QueueId::Manual), queued);
    }
    h.clock.set(kNoon);
  };

  {
    Headless h(home);
    ASSERT_TRUE(h.headless.Start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.station.isConnected(); }, 5000));
    run(h, {
               {"status in the hours", 12, K::Status, "2001", 0, O::Queued},
               {"status in the first hour", 6, K::Status, "4A02", 0, O::Queued},
               {"status at the end hour", 20, K::Status, "2001", 0, O::OutsideHours},
               {"status before the start", 5, K::Status, "2001", 0, O::OutsideHours},
               {"status of an inverter not listed", 12, K::Status, "BEEF", 0, O::Invalid},
               {"status of no inverter", 12, K::Status, "", 0, O::Invalid},
               {"switch in the hours", 12, K::Switch, "4A02", 0, O::Queued},
               {"switch at night", 23, K::Switch, "4A02", 0, O::Queued},
               {"switch of an inverter not listed", 23, K::Switch, "BEEF", 0, O::Invalid},
               {"limit 50 %", 12, K::Limit, "2001", 50, O::Queued},
               {"limit 0 %", 12, K::Limit, "2001", 0, O::Queued},
               {"limit 100 %", 12, K::Limit, "2001", 100, O::Queued},
               {"limit 101 %", 12, K::Limit, "2001", 101, O::Invalid},
               {"limit -1 %", 12, K::Limit, "2001", -1, O::Invalid},
               {"limit at the end hour", 20, K::Limit, "2001", 50, O::OutsideHours},
               {"limit of an inverter not listed", 12, K::Limit, "BEEF", 50, O::Invalid},
           });
    // The identity operations are refused by the link, which says why itself.
    EXPECT_EQ(h.station.setInverterId(QStringLiteral("12G4")), O::Invalid);
    EXPECT_EQ(h.station.getChartData(QString()), O::Invalid);
    h.station.link().Context().queues.Clear();
    EXPECT_EQ(h.station.getInverterId(), O::Queued);
    h.station.disconnect();
    ASSERT_FALSE(h.station.isConnected());
    EXPECT_EQ(h.station.getModemId(), O::NotConnected);
    run(h, {
               {"status disconnected", 12, K::Status, "2001", 0, O::NotConnected},
               {"switch disconnected", 12, K::Switch, "2001", 0, O::NotConnected},
               {"limit disconnected", 12, K::Limit, "2001", 50, O::NotConnected},
               {"disconnected comes first", 23, K::Limit, "BEEF", 500, O::NotConnected},
           });
  }
  Headless viewer(home, true);
  ASSERT_TRUE(viewer.headless.Start());
  run(viewer, {
                  {"a viewer reads no status", 12, K::Status, "2001", 0, O::Refused},
                  {"a viewer switches nothing", 12, K::Switch, "2001", 0, O::Refused},
                  {"a viewer limits nothing", 12, K::Limit, "2001", 50, O::Refused},
              });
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
      QStringLiteral("12345678"),
      {{QStringLiteral("4A02"), true, {}}, {QStringLiteral("2001"), true, {}}});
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
                                               {{QStringLiteral("DEAD"), true, {}}});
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
  station.Build(ui.Ui(headless), ui);
  ASSERT_TRUE(headless.Start());

  QStringList told;
  station.searchModule([&](const QString& words) { told << words; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.HostIP == QStringLiteral("127.0.0.1"); }, 8000))
      << printed.toStdString();
  EXPECT_EQ(told, (QStringList{LangText(state, Txt::ModuleSearching),
                               LangText(state, Txt::ModuleFound).replace("a%", "127.0.0.1")}));
  EXPECT_EQ(
      QueryRows(config.installation.SysDBFileName, QStringLiteral("SELECT HOSTIP FROM SYSTEMINFO"))
          .at(0)
          .at(0)
          .toString(),
      QStringLiteral("127.0.0.1"));
  EXPECT_TRUE(printed.contains(LangText(state, Txt::SettingsSaved)));
  station.exitSaves();
}

// The link refuses an identity or service operation; the station says why, once: in a box
// where a field must be put right or the link is missing (the headless station logs it as a
// warning), else on the control panel's info line.
TEST_F(StationTest, TheStationSaysWhyAServiceOperationIsRefused) {
  Configure();
  const auto sim = StartSim();
  Headless h(home);
  const auto box = [](const QString& caption, const QString& text) {
    return QStringLiteral("[%1] %2").arg(caption, text);
  };
  using R = ServiceRefusals;
  struct Case {
    const char* name;
    std::function<void(Station&)> op;
    bool connected;
    QString box;   // empty: none
    QString info;  // the info line; empty: none
  };
  const Case cases[] = {
      {"chart data offline",
       [](Station& s) { s.getChartData(QStringLiteral("2001")); },
       false,
       box(R::kWarning, R::kNotConnected),
       {}},
      {"raw send offline",
       [](Station& s) { s.sendRaw(QStringLiteral("FE 12 34 56 78 20 01 00")); },
       false,
       box(LangText(h.state, Txt::SystemMessage), LangText(h.state, Txt::NotOnline)),
       {}},
      {"modem-ID search offline",
       [](Station& s) { s.searchModemId(); },
       false,
       box(LangText(h.state, Txt::SystemMessage), LangText(h.state, Txt::NotOnline)),
       {}},
      {"modem ID read offline", [](Station& s) { s.getModemId(); }, false, {}, R::kNotConnected},
      {"modem ID of 7 digits",
       [](Station& s) { s.setModemId(QStringLiteral("1234567")); },
       true,
       box(R::kWarning, LangText(h.state, Txt::ModemIdFormat)),
       {}},
      {"inverter ID of 9 digits",
       [](Station& s) { s.setInverterId(QStringLiteral("123456789")); },
       true,
       box(R::kWarning, LangText(h.state, Txt::InverterIdFormat)),
       {}},
      {"empty inverter ID",
       [](Station& s) { s.setInverterId(QStringLiteral(" ")); },
       true,
       box(R::kWarning, R::kNoInverterId),
       {}},
      {"raw text without a hex digit",
       [](Station& s) { s.sendRaw(QStringLiteral("zz")); },
       true,
       {},
       LangText(h.state, Txt::RawNotHex).replace(QStringLiteral("t%"), QStringLiteral("zz"))},
      {"raw text with an odd digit",
       [](Station& s) { s.sendRaw(QStringLiteral("F2 1A 3")); },
       true,
       {},
       LangText(h.state, Txt::RawOddDigits).replace(QStringLiteral("t%"), QStringLiteral("3"))},
      {"raw text of blanks",
       [](Station& s) { s.sendRaw(QStringLiteral("  ")); },
       true,
       {},
       LangText(h.state, Txt::RawNoHexDigit)},
      {"inverter ID read during a poll",
       [](Station& s) {
         s.link().EnqueueCommand(QueueId::Poll, StatusRequest("12345678", "2001"));
         s.getInverterId();
       },
       true,
       {},
       R::kBusy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.connected && !h.station.isConnected()) {
      ASSERT_TRUE(h.headless.Start());
      ASSERT_TRUE(QTest::qWaitFor([&] { return h.station.isConnected(); }, 5000));
    }
    h.problems.clear();
    h.ui.info.clear();
    c.op(h.station);
    EXPECT_EQ(h.Boxes(), c.box.isEmpty() ? QStringList{} : QStringList{c.box});
    EXPECT_EQ(h.ui.info, c.info.isEmpty() ? QStringList{} : QStringList{c.info});
    EXPECT_EQ(h.problems.count(QStringLiteral(" WARN  [")), c.box.isEmpty() ? 0 : 1);
  }
}

// What the start-up's load could not make or read is logged as it happens and shown once
// more in a box by the station as the load ends; the station starts all the same.
TEST_F(StationTest, TheLoadsWarningsAreShownOnceAndTheStartGoesOn) {
  Configure();
  const QString data = home + QStringLiteral("/Data");
  const QString yearFile = data + QStringLiteral("/2026.fdb");
  struct Case {
    const char* name;
    std::function<void()> damage;
    QString boxStart;  // after "[caption] "
  } cases[] = {
      {"the year file cannot be made",
       [&] {
         ASSERT_TRUE(QDir(data).removeRecursively());
         QFile blocker(data);
         ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
       },
       {}},
      {"the year file cannot be read",
       [&] {
         ASSERT_TRUE(QFile::remove(data));
         {
           Headless before(home);
           ASSERT_TRUE(before.station.loadSettings());  // makes this year's file again
         }
         QFile year(yearFile);
         ASSERT_TRUE(year.resize(year.size() / 3));
       },
       QStringLiteral("Cannot read the history file ") + QDir::toNativeSeparators(yearFile)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.damage();
    Headless h(home);
    ASSERT_TRUE(h.headless.Start());
    const QString caption =
        QStringLiteral("[") + LangText(h.state, Txt::SystemMessage) + QStringLiteral("] ");
    const QString start =
        c.boxStart.isEmpty() ? LangText(h.state, Txt::NoHistoryDatabase) : c.boxStart;
    const QStringList boxes = h.Boxes();
    ASSERT_EQ(boxes.size(), 1) << h.problems.toStdString();
    EXPECT_TRUE(boxes[0].startsWith(caption + start)) << boxes[0].toStdString();
    EXPECT_EQ(h.problems.count(QStringLiteral(" WARN  [")), 1);
  }
}

// A module search that cannot begin (its port is taken) is said in a box by the station.
TEST_F(StationTest, AModuleSearchThatCannotBeginIsSaidInABox) {
  QUdpSocket holder;
  ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, 0));
  Headless h(home, false,
             [&](Station& s) { s.UseDiscoveryPorts(holder.localPort(), holder.localPort()); });
  ASSERT_TRUE(h.headless.Start());
  h.problems.clear();
  QStringList told;
  h.station.searchModule([&](const QString& words) { told << words; });
  EXPECT_EQ(h.Boxes(),
            QStringList{QStringLiteral("[%1] %2").arg(LangText(h.state, Txt::Error),
                                                      LangText(h.state, Txt::DiscoveryPortBusy))});
  EXPECT_EQ(told, QStringList{LangText(h.state, Txt::DiscoveryPortBusy)});  // beside the button
}

// A cycle the database cannot take waits; the station says once that the history is behind
// and once that it caught up, and the front ends that follow it hear both.
TEST_F(StationTest, TheStationSaysWhenTheHistoryFallsBehindAndCatchesUp) {
  Configure();
  // Made before the station, so it still listens while the station ends.
  struct Listener : StationEvents {
    void RecordingChanged() override { ++changes; }
    int changes = 0;
  } listener;
  Headless h(home);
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

// The station judges the plant's health from the history once the plant is loaded, and again
// after each cycle the writer saved; the front ends that follow it hear each judgement.
TEST_F(StationTest, FollowersHearTheHealthAfterEachSavedCycle) {
  Configure();
  struct Listener : StationEvents {
    void HealthChanged() override { ++judged; }
    int judged = 0;
  } listener;
  Headless h(home);
  h.station.Listen(listener);
  ASSERT_TRUE(h.station.loadSettings());
  ASSERT_TRUE(QTest::qWaitFor([&] { return listener.judged == 1; }, 20000));
  const PlantHealthSnapshot& health = h.station.health().snapshot();
  ASSERT_TRUE(health.judged);
  ASSERT_EQ(health.inverters.size(), static_cast<size_t>(h.state.MaxInverterNum));
  EXPECT_EQ(health.inverters[0].id, h.state.slot(1).InverterID);
  EXPECT_EQ(health.inverters[0].days.back().day, kNoon.date());
  const double before = health.inverters[0].days.back().kwh;

  h.state.slot(1).PowerFive = 150;
  h.state.slot(1).KwhFive = 0.0125;
  h.state.slot(1).PowerFiveStr = QString(40, QLatin1Char('1'));
  h.state.slot(1).RecordDue = true;
  h.station.recorder().SaveCycle(kNoon.addSecs(300));
  ASSERT_TRUE(QTest::qWaitFor([&] { return listener.judged == 2; }, 20000));
  EXPECT_NEAR(h.station.health().snapshot().inverters[0].days.back().kwh, before + 0.0125, 1e-9);
  EXPECT_EQ(h.station.health().snapshot().inverters[0].days.back().peakW, 150);
}

// The front ends that follow the station hear the modem go and come back, once each, after
// the inverters' readings have followed it, and hear midnight, after the day totals restart.
TEST_F(StationTest, FollowersHearTheModemAndTheDayChange) {
  Configure();
  auto sim = StartSim();
  // Made before the station, so it still listens while the station ends.
  struct Listener : StationEvents {
    void ModemChanged() override {
      answering << station->modemAnswering();
      heard << (state->slot(1).heard == Heard::Answering);
    }
    void DayBegan() override { dayKwh << state->PlantKwhDay; }
    Station* station = nullptr;
    SharedState* state = nullptr;
    QList<bool> answering, heard;
    QList<double> dayKwh;
  } listener;
  Headless h(home);
  listener.station = &h.station;
  listener.state = &h.state;
  h.station.Listen(listener);
  ASSERT_TRUE(h.headless.Start());
  ASSERT_TRUE(QTest::qWaitFor([&] { return h.station.isConnected(); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !listener.answering.isEmpty(); }, 1000));
  EXPECT_EQ(listener.answering, QList<bool>{true});

  h.station.link().Lifecycle().probeIntervalMs = 200;
  h.station.requestStatus(QStringLiteral("2001"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return h.state.slot(1).heard == Heard::Answering; }, 5000));
  sim.reset();
  h.station.requestStatus(QStringLiteral("2001"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return listener.answering.size() == 2; }, 20000));
  EXPECT_EQ(listener.answering.last(), false);
  EXPECT_EQ(listener.heard.last(), false);  // the readings went before the front ends heard
  sim = StartSim();
  ASSERT_TRUE(QTest::qWaitFor([&] { return listener.answering.size() == 3; }, 10000));
  EXPECT_EQ(listener.answering.last(), true);

  h.state.PlantKwhDay = 3;
  h.clock.set(kNoon.addDays(1).addSecs(-12 * 3600 + 1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !listener.dayKwh.isEmpty(); }, 3000));
  EXPECT_EQ(listener.dayKwh, QList<double>{0});
}

}  // namespace
}  // namespace qzm
