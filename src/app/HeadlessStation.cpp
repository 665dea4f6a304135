/*
 * Drives the start-up sequence with text output in place of windows, and ends the process once the
 * exit saves are done.
 */
#include "HeadlessStation.h"

#include "station/Startup.h"

#include <QCoreApplication>

namespace qzm {

HeadlessStation::HeadlessStation(SharedState& state, Station& services, HeadlessUi& ui)
    : state_(state), services_(services), ui_(ui) {}

bool HeadlessStation::Start() {
  // Connected before the start-up runs, so a cycle that ends during it is summarised too.
  connect(&services_.link(), &DeviceLink::cycleEnded, this,
          [this](const QDateTime& boundary, int answered) {
            ui_.PrintCycleSummary(state_, boundary, answered);
          });
  return RunStartup(services_, state_, ui_, *this);
}

void HeadlessStation::LoadFailed(const QString& error) {
  ui_.ShowBox(QStringLiteral("Error"), error, BoxIcon::Error);
}

void HeadlessStation::Exit() {
  services_.exitSaves();
}

void HeadlessStation::DisconnectModem() {
  services_.disconnect();  // also ends the attempts to connect
}

void HeadlessStation::RequestClose() {
  // Exit comes before quit: the event loop ends only after the saves.
  services_.WhenNoSaveRuns([this] {
    Exit();
    QCoreApplication::quit();
  });
}

}  // namespace qzm
