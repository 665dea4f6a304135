// The viewer's window on the real server: it opens on the station's plant without ever
// talking to the modem, refreshes once the station has recorded another cycle, and writes
// nothing, neither to the server nor to its own configuration.

#include <QFile>
#include <QTest>

#include "PlantConfig.h"
#include "ServerStation.h"
#include "ViewerWindow.h"
#include "app/ViewerRefresh.h"
#include "core/CalibratedPower.h"
#include "core/Calibration.h"
#include "station/Station.h"
#include "support/SimProcess.h"
#include "ui/main/TMainForm.h"

namespace qzm::test {
namespace {

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(ServerRecording, ViewerWindowNeverTalksToTheModemRefreshesAfterACycleAndWritesNothing) {
  // The station's plant behind a simulated modem on UDP, moved onto the server.
  const quint16 port = SimProcess::FreeUdpPort();
  const quint16 localPort = SimProcess::FreeUdpPort();
  SimProcess sim({"--home", home_.path(), "--modem-id", "12345678", "--inverters",
                  "4A07:0,2000:0,D0FF:0", "--transport", "udp", "--listen-port",
                  QString::number(port), "--reply-port", QString::number(localPort)});
  ASSERT_TRUE(sim.IsReady()) << sim.Error().toStdString();
  PlantConfig plant;
  plant.ModemID = QStringLiteral("12345678");
  plant.HostIP = QStringLiteral("127.0.0.1");
  plant.HostPort = port;
  plant.LocalHostPort = localPort;
  plant.InverterIDs = {QStringLiteral("4A07"), QStringLiteral("2000"), QStringLiteral("D0FF")};
  QString error;
  ASSERT_TRUE(ConfigurePlant(home_.path(), plant, &error)) << error.toStdString();
  CreateViewerLogin();
  ServerTarget target{
      Server().Server(), folder_, {QStringLiteral("SYSDBA"), Server().Password()}, {kViewer}};
  QStringList report;
  ASSERT_TRUE(MoveToServer(home_.path(), target, &report, &error)) << error.toStdString();

  QTemporaryDir viewerHome;
  ASSERT_TRUE(BuildInstallation(viewerHome.path(), &error)) << error.toStdString();
  UseServer(viewerHome.path(), kViewer, kViewerPassword);
  const QString cfg = viewerHome.filePath("qzmsys.cfg");
  const QByteArray cfgBefore = FileBytes(cfg);

  ViewerWindow viewer(viewerHome.path(), clock.now());
  ASSERT_TRUE(viewer.loaded);
  SharedState& state = viewer.state;
  Clock& viewerClock = viewer.clock;
  Station& services = *viewer.services;
  TMainForm& window = *viewer.window;
  ASSERT_FALSE(window.StartFailed());
  EXPECT_EQ(state.MaxInverterNum, 3);
  EXPECT_EQ(state.HostPort, port);  // the modem is known, and yet:
  QTest::qWait(1500);
  EXPECT_FALSE(services.isConnected());
  EXPECT_TRUE(sim.FrameLog().isEmpty()) << sim.FrameLog().join(' ').toStdString();

  int refreshes = 0;
  const StationUi screen = window.Ui();
  ViewerRefresh refresh(state, viewerClock, services.dataModule(), screen.log, screen.connection,
                        [&] {
                          ++refreshes;
                          return window.RefreshFromStation();
                        });
  refresh.Poll();
  EXPECT_EQ(refreshes, 0);

  Stack station(home_.path(), clock, false);
  ASSERT_TRUE(station.settings->LoadSettings()) << station.settings->LastError.toStdString();
  RecordCycle(station, 10, 0);
  ASSERT_GT(station.state.PlantKwhDay, 0);
  refresh.Poll();
  EXPECT_EQ(refreshes, 1);
  EXPECT_NEAR(state.PlantKwhDay, station.state.PlantKwhDay, 1e-9);
  refresh.Poll();
  EXPECT_EQ(refreshes, 1) << "nothing new, no refresh";

  // Its saves are refused and its exit writes nothing.
  EXPECT_FALSE(
      services.saveInverterListAndConnect(state.ModemID, {{QStringLiteral("2001"), true, {}}})
          .saved);
  EXPECT_FALSE(services.saveMStatus());
  state.iLanguage = state.iLanguage == 2 ? 3 : 2;
  EXPECT_TRUE(services.exitSaves());
  EXPECT_EQ(FileBytes(cfg), cfgBefore);
  EXPECT_TRUE(sim.FrameLog().isEmpty());
}

}  // namespace
}  // namespace qzm::test
