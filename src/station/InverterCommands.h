#pragma once
// What the operator asks of single inverters: status reads, switching, power limits, the
// identity and service operations of the control panel, and hand-made frames. The link builds
// the command texts; without a link attached the commands do nothing.

#include <QString>

namespace qzm {

class InverterCommands {
 public:
  virtual ~InverterCommands() = default;

  // Into the manual queue. Switching and limiting are followed by a status read of the
  // inverter.
  virtual void requestStatus(const QString& inverterId) = 0;
  virtual void switchInverter(const QString& inverterId, bool on) = 0;
  virtual void limitPower(const QString& inverterId, int percent) = 0;

  // Identity and service operations. Each refuses when not connected, when its field is
  // empty or while the link is busy, and says so itself; the result tells whether the
  // operation's field should get the focus (left empty, or written).
  virtual bool setModemId(const QString& field) = 0;
  virtual void getModemId() = 0;
  virtual void getInverterId() = 0;
  virtual bool setInverterId(const QString& field) = 0;
  virtual bool initializeInverter(const QString& field) = 0;
  virtual bool getChartData(const QString& field) = 0;
  // Sends a hand-made frame at once, bypassing the queues.
  virtual void sendRaw(const QString& text) = 0;
};

}  // namespace qzm
