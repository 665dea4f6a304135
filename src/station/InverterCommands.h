#pragma once
// What the operator asks of single inverters: status reads, switching, power limits, the
// identity and service operations of the control panel, and hand-made frames. The link builds
// the command texts; without a link attached the commands do nothing.

#include "core/CommandOutcome.h"

#include <QString>

namespace qzm {

class InverterCommands {
 public:
  virtual ~InverterCommands() = default;

  // Into the manual queue when the station's command rule (station/CommandRules.h) lets them;
  // the outcome says whether they went and why not. Switching and limiting are followed by a
  // status read of the inverter.
  virtual CommandOutcome requestStatus(const QString& inverterId) = 0;
  virtual CommandOutcome switchInverter(const QString& inverterId, bool on) = 0;
  virtual CommandOutcome limitPower(const QString& inverterId, int percent) = 0;

  // Identity and service operations. The link refuses them when not connected, when their
  // field is empty or not a whole ID (Invalid) or while it is busy, and says so itself.
  virtual CommandOutcome setModemId(const QString& field) = 0;
  virtual CommandOutcome getModemId() = 0;
  virtual CommandOutcome getInverterId() = 0;
  virtual CommandOutcome setInverterId(const QString& field) = 0;
  virtual CommandOutcome initializeInverter(const QString& field) = 0;
  virtual CommandOutcome getChartData(const QString& field) = 0;
  // Sends a hand-made frame at once, bypassing the queues.
  virtual void sendRaw(const QString& text) = 0;
};

}  // namespace qzm
