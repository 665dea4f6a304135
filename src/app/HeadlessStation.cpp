#include "HeadlessStation.h"

#include "core/StartupRules.h"

#include <QCoreApplication>

namespace qzm {

HeadlessStation::HeadlessStation(SharedState& state, StationServices& services, HeadlessUi& ui)
    : state_(state), services_(services), ui_(ui) {}

bool HeadlessStation::Start() {
  connect(&services_.link(), &DeviceLink::cycleEnded, this,
          [this](const QDateTime& boundary, int answered) {
            ui_.PrintCycleSummary(state_, boundary, answered);
          });
  if (!services_.loadSettings()) {
    ui_.ShowBox(QStringLiteral("Error"), services_.loadError(), BoxIcon::Error);
    return false;
  }
  RepairOperatingWindow(state_);
  if (state_.bFirstRun) {
    ui_.AddStatusLog(state_.LangText(433), LogColour::Normal);
    return true;
  }
  ui_.AddStatusLog(state_.LangText(12), LogColour::Normal);
  if (const int missing = MissingConnectionSettings(state_)) {
    ui_.AddStatusLog(state_.LangText(missing), LogColour::Normal);
    return true;
  }
  services_.connectAndTest();
  return true;
}

void HeadlessStation::Exit() {
  services_.exitSaves();
}

void HeadlessStation::DisconnectModem() {
  services_.disconnect();  // also ends the attempts to connect
}

void HeadlessStation::RequestClose() {
  services_.WhenNoSaveRuns([this] {
    Exit();
    QCoreApplication::quit();
  });
}

}  // namespace qzm
