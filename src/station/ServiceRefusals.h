#pragma once
// What the operator is told when an identity or service operation of the control and debug
// panels is refused. The link decides the refusal (link/Maintenance); the station says it: a
// link that is not connected or is busy on the control panel's info line, a field to put
// right in a box, and in a box as well a chart-data read, a modem-ID search or a raw send
// without the link. What the operator must put right is said in the interface's language.

#include "link/Maintenance.h"

#include <QString>

namespace qzm {

class ControlView;
class Dialogs;
class SharedState;

class ServiceRefusals {
 public:
  static const QString kWarning;
  static const QString kNotConnected;
  static const QString kBusy;
  static const QString kNoModemId;
  static const QString kNoInverterId;

  // The field an operation takes: its refusals name it.
  enum class Field { None, ModemId, InverterId };

  ServiceRefusals(const SharedState& state, ControlView& info, Dialogs& dialogs)
      : state_(state), info_(info), dialogs_(dialogs) {}

  // A control-panel operation's refusal (nothing when it was queued); the outcome is returned.
  Maintenance::Outcome Operation(Maintenance::Outcome outcome, Field field,
                                 bool boxWhenNotConnected = false) const;
  // The modem-ID search and the raw send, which skip the busy test; a refused raw text is
  // named on the info line with what in it is not a frame.
  Maintenance::Outcome Direct(Maintenance::Outcome outcome, const QString& rawText = {}) const;

 private:
  QString RawRefusal(const QString& rawText) const;

  const SharedState& state_;
  ControlView& info_;
  Dialogs& dialogs_;
};

}  // namespace qzm
