#pragma once
// The web page as a front end that follows the station: it starts serving once the plant is
// loaded and shows only what the station decided (the slots, the modem's and the history's
// state, the stored history).

#include "StationEvents.h"
#include "web/WebSettings.h"

#include <QString>

#include <memory>

namespace qzm {

class MessageUi;
class SharedState;
class Station;
class WebServer;

class StationWeb : public StationEvents {
 public:
  StationWeb(Station& station, const WebSettings& settings, const SharedState& state,
             MessageUi& log, QString chartJs = {});
  ~StationWeb() override;

  void PlantLoaded() override;
  void DayBegan() override;
  void Ending() override;

  // The page's address once it listens; empty otherwise.
  QString Address() const;

 private:
  Station& station_;
  const WebSettings settings_;
  const SharedState& state_;
  MessageUi& log_;
  QString chartJs_;
  std::unique_ptr<WebServer> server_;
};

}  // namespace qzm
