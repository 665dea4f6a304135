// The first run as an operator does it, on the real station services: a fresh installation
// opens with the setup hint, the settings page and the inverter list are filled and saved,
// and the station connects to the modem and keeps the settings for the next start. And the
// way back: "Initialise System" on a running plant leaves a fresh installation behind.

#include "DemoHistory.h"
#include "Installation.h"
#include "PlantConfig.h"
#include "core/CalibratedPower.h"
#include "core/Calibration.h"
#include "core/Texts.h"
#include "station/Station.h"
#include "storage/EmbeddedEngine.h"
#include "storage/InstallationPaths.h"
#include "support/DatabaseProbe.h"
#include "support/SimProcess.h"
#include "ui/BoxCloser.h"
#include "ui/main/InverterListPage.h"
#include "ui/main/SettingsPage.h"
#include "ui/main/TMainForm.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace qzm {
namespace {

// Answers every question Yes and closes every other box, noting the texts it saw and what
// `probe` said while each was open.
class YesSayer {
 public:
  explicit YesSayer(std::function<bool()> probe) {
    QObject::connect(&timer_, &QTimer::timeout, [this, probe] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      texts << box->text();
      probes.push_back(probe());
      if (QAbstractButton* yes = box->button(QMessageBox::Yes))
        yes->click();
      else
        box->close();
    });
    timer_.start(50);
  }
  QStringList texts;
  std::vector<bool> probes;

 private:
  QTimer timer_;
};

struct WindowStation {
  explicit WindowStation(const QString& home) : config(ReadStationConfig(home)) {
    // Noon, whatever the hour of the run: the operating hours set below start at 1 o'clock.
    clock.set(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
    EXPECT_TRUE(calibration.LoadCalibration(config.installation.HomeDir));
    services = std::make_unique<qzm::Station>(state, config, clock, calibration);
    window =
        std::make_unique<TMainForm>(state, config, *services, clock, CalibratedPower(calibration));
    services->Build(window->Ui(), *window);
    window->show();  // the first show loads the settings
  }
  ~WindowStation() {
    if (window->isVisible()) services->exitSaves();
  }

  SharedState state;
  StationConfig config;
  Clock clock;
  Calibration calibration;
  std::unique_ptr<qzm::Station> services;
  std::unique_ptr<TMainForm> window;
};

TEST(FirstRun, OperatorSetsUpThePlantAndTheStationConnects) {
  PrepareEmbeddedEngine();
  QTemporaryDir dir;
  const QString home = dir.filePath(QStringLiteral("home"));
  QString error;
  ASSERT_TRUE(BuildInstallation(home, &error)) << error.toStdString();
  const quint16 port = SimProcess::FreeUdpPort();
  const quint16 localPort = SimProcess::FreeUdpPort();
  SimProcess sim({"--home", home, "--modem-id", "12345678", "--inverters", "2001:0,4A02:4",
                  "--transport", "udp", "--listen-port", QString::number(port), "--reply-port",
                  QString::number(localPort), "--sun-time", "12:00"});
  ASSERT_TRUE(sim.IsReady()) << sim.Error().toStdString();
  YesSayer boxes([] { return false; });

  {
    WindowStation station(home);
    ASSERT_TRUE(station.state.bFirstRun);
    EXPECT_FALSE(station.services->isConnected());
    EXPECT_TRUE(sim.FrameLog().isEmpty());

    // Save&Connect before the settings: the operator's own attempt says why it failed.
    InverterListPage& list = *station.window->inverterList;
    list.edtModemID->setText(QStringLiteral("12345678"));
    list.setCellText(1, InverterListPage::kColID, QStringLiteral("2001"));
    const qsizetype boxesBefore = boxes.texts.size();
    QTest::mouseClick(list.btnSaveConnect, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.texts.size() > boxesBefore; }, 5000));
    EXPECT_FALSE(station.services->isConnected());

    SettingsPage& settings = *station.window->settings;
    settings.cmbProtocol->setCurrentIndex(ProtoUdp);
    settings.edtHostIP->setText(QStringLiteral("127.0.0.1"));
    settings.edtHostPort->setText(QString::number(port));
    settings.edtLocalHostPort->setText(QString::number(localPort));
    settings.edtSellPrice->setText(QStringLiteral("0.55"));
    settings.cmbAM->setCurrentIndex(0);   // 1 o'clock
    settings.cmbPM->setCurrentIndex(23);  // 24 o'clock
    QTest::mouseClick(settings.btnSaveTitle, Qt::LeftButton);
    EXPECT_EQ(station.state.iProtocol, ProtoUdp);
    EXPECT_EQ(station.state.SellPowerPrice, 5500);

    list.setCellText(2, InverterListPage::kColID, QStringLiteral("4a02"));
    QTest::mouseClick(list.btnSaveConnect, Qt::LeftButton);
    EXPECT_FALSE(station.state.bFirstRun);
    EXPECT_EQ(station.state.MaxInverterNum, 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return station.services->isConnected(); }, 10000));
    EXPECT_TRUE(sim.WaitForFrames(1));
    EXPECT_EQ(sim.FrameLog().value(0), QStringLiteral("51 5A 00 F8 12 34 56 78 FF FF 6B"));
  }

  // The next start finds the plant and connects by itself.
  WindowStation again(home);
  EXPECT_FALSE(again.state.bFirstRun);
  EXPECT_EQ(again.state.slot(2).InverterID, QStringLiteral("4A02"));
  EXPECT_EQ(again.state.HostPort, port);
  EXPECT_EQ(again.state.SellPowerPrice, 5500);
  EXPECT_TRUE(QTest::qWaitFor([&] { return again.services->isConnected(); }, 10000));

  // A save that changes nothing of the link keeps it, and the live values with it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return again.state.slot(2).AcCurrent > 0; }, 10000));
  const QString modemTest = QStringLiteral("51 5A 00 F8 12 34 56 78 FF FF 6B");
  const qsizetype tests = sim.FrameLog().count(modemTest);
  again.window->settings->edtSellPrice->setText(QStringLiteral("0.6"));
  QTest::mouseClick(again.window->settings->btnSaveTitle, Qt::LeftButton);
  EXPECT_EQ(again.state.SellPowerPrice, 6000);
  EXPECT_TRUE(again.services->isConnected());
  EXPECT_GT(again.state.slot(2).AcCurrent, 0);
  QTest::qWait(300);
  EXPECT_EQ(sim.FrameLog().count(modemTest), tests);
}

TEST(FirstRun, InitialisingARunningPlantStopsTheLinkEmptiesTheHistoryAndEnds) {
  PrepareEmbeddedEngine();
  QTemporaryDir dir;
  const QString home = dir.filePath(QStringLiteral("home"));
  const quint16 port = SimProcess::FreeUdpPort();
  const quint16 localPort = SimProcess::FreeUdpPort();
  PlantConfig plant;
  plant.ModemID = QStringLiteral("12345678");
  plant.HostIP = QStringLiteral("127.0.0.1");
  plant.HostPort = port;
  plant.LocalHostPort = localPort;
  plant.InverterIDs = {QStringLiteral("2001"), QStringLiteral("4A02")};
  QString error;
  ASSERT_TRUE(BuildInstallation(home, &error)) << error.toStdString();
  ASSERT_TRUE(ConfigurePlant(home, plant, &error)) << error.toStdString();
  // Half an hour of this morning is history enough to see it go.
  const QDateTime morning(QDate::currentDate(), QTime(6, 30));
  ASSERT_TRUE(SeedHistory(home, 0, morning, &error)) << error.toStdString();
  const QString yearFile = home + QStringLiteral("/Data/%1.fdb").arg(QDate::currentDate().year());
  const QString historyRows = QStringLiteral("SELECT COUNT(*) FROM DETAILHISTORY");
  ASSERT_GT(QueryRows(yearFile, historyRows).at(0).at(0).toInt(), 0);
  SimProcess sim({"--home", home, "--modem-id", "12345678", "--inverters", "2001:0,4A02:4",
                  "--transport", "udp", "--listen-port", QString::number(port), "--reply-port",
                  QString::number(localPort), "--sun-time", "12:00"});
  ASSERT_TRUE(sim.IsReady()) << sim.Error().toStdString();

  {
    WindowStation station(home);
    ASSERT_FALSE(station.state.bFirstRun);
    ASSERT_TRUE(QTest::qWaitFor([&] { return station.services->isConnected(); }, 10000));
    YesSayer answers([&] { return station.services->isConnected(); });
    QTest::mouseClick(station.window->settings->btnIniSystem, Qt::LeftButton);
    // Confirmed, then the exit question of the close it asks for, answered Yes too; the link
    // was already down when that question came.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !station.window->isVisible(); }, 10000));
    ASSERT_EQ(answers.texts.size(), 2);
    EXPECT_EQ(answers.texts[0], LangText(station.state, Txt::AskReinitialise));
    EXPECT_EQ(answers.probes, (std::vector<bool>{true, false}));
    EXPECT_EQ(station.state.MaxInverterNum, 0);
  }

  EXPECT_EQ(QueryRows(yearFile, historyRows).at(0).at(0).toInt(), 0);
  EXPECT_EQ(QueryRows(yearFile, QStringLiteral("SELECT COUNT(*) FROM TOTALPOWER")).at(0).at(0), 0);
  BoxCloser boxes;
  WindowStation again(home);
  EXPECT_TRUE(again.state.bFirstRun);
  EXPECT_EQ(again.state.MaxInverterNum, 0);
  EXPECT_FALSE(again.services->isConnected());
}

}  // namespace
}  // namespace qzm
