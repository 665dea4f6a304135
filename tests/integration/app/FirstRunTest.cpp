// The first run as an operator does it, on the real station services: a fresh installation
// opens with the setup hint, the settings page and the inverter list are filled and saved,
// and the station connects to the modem and keeps the settings for the next start.

#include "Installation.h"
#include "app/StationServices.h"
#include "core/Calibration.h"
#include "storage/EmbeddedEngine.h"
#include "storage/InstallationPaths.h"
#include "support/SimProcess.h"
#include "ui/main/CalibratedPower.h"
#include "ui/main/InverterListPage.h"
#include "ui/main/SettingsPage.h"
#include "ui/main/TMainForm.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace qzm {
namespace {

// Message boxes are modal: answer each one as soon as it opens.
class BoxCloser {
 public:
  BoxCloser() {
    QObject::connect(&timer_, &QTimer::timeout, [] {
      if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    timer_.start(50);
  }

 private:
  QTimer timer_;
};

struct Station {
  explicit Station(const QString& home) {
    ApplyInstallationPaths(state, home);
    EXPECT_TRUE(calibration.LoadCalibration(state.HomeDir));
    services = std::make_unique<StationServices>(state, clock, calibration);
    window = std::make_unique<TMainForm>(state, *services, clock, CalibratedPower(calibration));
    services->Build(window->Ui());
    window->show();  // the first show loads the settings
  }
  ~Station() { services->ExitSaves(); }

  SharedState state;
  Clock clock;
  Calibration calibration;
  std::unique_ptr<StationServices> services;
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
  BoxCloser boxes;

  {
    Station station(home);
    ASSERT_TRUE(station.state.bFirstRun);
    EXPECT_FALSE(station.services->isConnected());
    EXPECT_TRUE(sim.FrameLog().isEmpty());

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

    InverterListPage& list = *station.window->inverterList;
    list.edtModemID->setText(QStringLiteral("12345678"));
    list.setCellText(1, InverterListPage::kColID, QStringLiteral("2001"));
    list.setCellText(2, InverterListPage::kColID, QStringLiteral("4a02"));
    QTest::mouseClick(list.btnSaveConnect, Qt::LeftButton);
    EXPECT_FALSE(station.state.bFirstRun);
    EXPECT_EQ(station.state.MaxInverterNum, 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return station.services->isConnected(); }, 10000));
    EXPECT_TRUE(sim.WaitForFrames(1));
    EXPECT_EQ(sim.FrameLog().value(0), QStringLiteral("51 5A 00 F8 12 34 56 78 FF FF 6B"));
  }

  // The next start finds the plant and connects by itself.
  Station again(home);
  EXPECT_FALSE(again.state.bFirstRun);
  EXPECT_EQ(again.state.slot(2).InverterID, QStringLiteral("4A02"));
  EXPECT_EQ(again.state.HostPort, port);
  EXPECT_EQ(again.state.SellPowerPrice, 5500);
  EXPECT_TRUE(QTest::qWaitFor([&] { return again.services->isConnected(); }, 10000));
}

}  // namespace
}  // namespace qzm
