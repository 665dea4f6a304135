#pragma once
// The control and debug panels: the communication display and the maintenance fields.

#include <QString>

namespace qzm {

class ControlView {
 public:
  virtual ~ControlView() = default;

  // Communication display: newLine adds a line, otherwise the text is appended to the end.
  virtual void AddDebugLog(const QString& text, bool newLine) = 0;
  // Control panel: info line, inverter-ID field, and the modem-ID fields (settings and panel).
  virtual void SetControlInfo(const QString& text) = 0;
  virtual void SetControlInverterId(const QString& id) = 0;
  virtual void SetModemIdFields(const QString& id) = 0;
};

}  // namespace qzm
