/*
 * Runs the web server between the station's PlantLoaded and Ending events. The server gets
 * callbacks that ask the station for its current state on each call, so the station must outlive
 * it. server_ is set only after a successful start, and the other methods take a null server_ to
 * mean that nothing is being served.
 */
#include "StationWeb.h"

#include "PlantHealth.h"
#include "Station.h"
#include "core/TextTable.h"
#include "core/Texts.h"
#include "core/ui/MessageUi.h"
#include "web/WebServer.h"

namespace qzm {

StationWeb::StationWeb(Station& station, const WebSettings& settings, const SharedState& state,
                       MessageUi& log, QString chartJs)
    : station_(station),
      settings_(settings),
      state_(state),
      log_(log),
      chartJs_(chartJs.isEmpty() ? QString::fromLatin1(kInstalledChartJs) : std::move(chartJs)) {}

StationWeb::~StationWeb() = default;

void StationWeb::PlantLoaded() {
  // A repeated event leaves a running server alone; after a failed start server_ is still null, so
  // another event tries again.
  if (server_ || !settings_.Enabled()) return;
  WebPlant plant;
  Station& station = station_;
  plant.modemAnswering = [&station] { return station.modemAnswering(); };
  // Behind is the station's judgement; the backlog is every record not yet written.
  plant.recording = [&station] {
    return WebPlant::Recording{station.recording().behind, station.recorder().State().waiting};
  };
  // A read beside a running save would wait for it, holding the event loop.
  plant.history = [&station]() -> HistorySource* {
    // Null means no history at this moment, either because a save runs or because the station has
    // none, so it has to be asked for again each time.
    return station.saveRunning() ? nullptr : station.history();
  };
  plant.energy = [&station]() -> EnergySource* {
    return station.saveRunning() ? nullptr : station.energySource();
  };
  plant.pastEnergy = [&station](const QDate& day, QHash<QString, double>* kwh) {
    QString error;
    return !station.saveRunning() && station.recorder().PastInverterEnergy(day, kwh, &error);
  };
  plant.health = [&station] { return &station.health().snapshot(); };
  const QString where = QStringLiteral("%1:%2").arg(settings_.bind.toString()).arg(settings_.port);
  if (!settings_.MayListen()) {
    log_.AddStatusLog(
        TextTable::fill(LangText(state_, Txt::WebNoLogin), {{QStringLiteral("b%"), where}}),
        LogColour::Red);
    return;
  }
  // Held locally until Start succeeds, so a server that cannot listen is destroyed on return and
  // server_ stays null.
  auto server = std::make_unique<WebServer>(settings_, state_, plant, chartJs_);
  QString problem;
  if (!server->Start(&problem)) {
    log_.AddStatusLog(
        TextTable::fill(LangText(state_, Txt::WebListenFailed),
                        {{QStringLiteral("b%"), where}, {QStringLiteral("e%"), problem}}),
        LogColour::Red);
    return;
  }
  server_ = std::move(server);
  // Address() reads server_, so this message has to come after the move above or it would show an
  // empty address.
  log_.AddStatusLog(
      TextTable::fill(LangText(state_, Txt::WebListening), {{QStringLiteral("u%"), Address()}}),
      LogColour::Green);
}

void StationWeb::DayBegan() {
  if (server_) server_->DayBegan();
}

void StationWeb::Ending() {
  server_.reset();
}

QString StationWeb::Address() const {
  return server_ ? server_->Address() : QString();
}

}  // namespace qzm
