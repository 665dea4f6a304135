#pragma once
// What the web page reads beside the shared state, as the station decides it: whether the
// modem answers, whether the history keeps up, the stored history and each inverter's
// recorded energy. Given by the composition (station/StationWeb); the page decides nothing.

#include <QDate>
#include <QHash>
#include <QString>

#include <functional>

namespace qzm {

class EnergySource;
class HistorySource;
struct PlantHealthSnapshot;

struct WebPlant {
  struct Recording {
    bool behind = false;
    int waiting = 0;  // cycles not yet in the history
  };
  std::function<bool()> modemAnswering;
  std::function<Recording()> recording;
  // None while the storage is not built or a save runs (the reads would wait for it).
  std::function<HistorySource*()> history;
  std::function<EnergySource*()> energy;
  // Each inverter's recorded energy of the days before `day` (kWh by ID); false when the
  // history cannot be read just now.
  std::function<bool(const QDate& day, QHash<QString, double>* kwh)> pastEnergy;
  // What the station last judged of each inverter's health against its peers.
  std::function<const PlantHealthSnapshot*()> health;
};

}  // namespace qzm
