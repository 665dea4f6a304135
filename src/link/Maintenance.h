#pragma once
// The identity and service operations of the control and debug panels: reading and writing
// the modem and inverter IDs, initialising an inverter, fetching its chart data, the raw send,
// the operator commands of the grid and the control panel, and the debug-log tools. Every
// queued identity or service operation first tests, in this order: connected, a non-empty
// field where it needs one, a field the station takes as an ID (IsValidModemID,
// IsValidInverterID: the inverter list's own check), and the busy rule.
// A refusal is returned, with nothing queued; the station tells the operator
// (station/ServiceRefusals).

#include "Command.h"
#include "LinkContext.h"

#include <QObject>
#include <QTimer>

namespace qzm {

class Executor;
class LinkIo;

// The operator's typed frame: bytes as hex digit pairs, in groups separated by blanks
// ("F2 12 34 56 78 20 01 65"). Anything else is not read as a frame, so that a mistyped text
// never goes out as some other bytes.
struct RawFrame {
  enum class Fault { None, Empty, NotHex, OddDigits };
  QByteArray bytes;  // empty unless fault is None
  Fault fault = Fault::None;
  QString group;  // the first group that is not hex (NotHex) or has an odd digit (OddDigits)
};
RawFrame ReadRawFrame(const QString& text);

class Maintenance : public QObject {
  Q_OBJECT
 public:
  // Set Inverter ID looks this often, this far apart, for the E4 permission.
  static constexpr int kPermissionLooks = 4;
  static constexpr int kPermissionLookMs = 300;

  // Queued: handed to the link (a raw frame: sent). EmptyField: the field is empty;
  // BadField: it is not an ID the station takes (a raw text: not a frame, ReadRawFrame).
  enum class Outcome { Queued, NotConnected, EmptyField, BadField, Busy };

  Maintenance(LinkContext& ctx, LinkIo& io, Executor& executor);

  // Control panel: identity and service operations.
  Outcome SetModemId(const QString& field);
  Outcome GetModemId();
  Outcome GetInverterId();
  // Queues the E4 unlock; the F6 follows when the permission comes within the looks.
  Outcome SetInverterId(const QString& field);
  Outcome InitializeInverter(const QString& field);
  Outcome GetChartData(const QString& field);
  // The settings page's modem-ID search: FA without the busy test (Queued or NotConnected).
  Outcome SearchModemId();
  // Sends the operator's hex text at once, bypassing the queues and the busy test.
  Outcome SendRaw(const QString& text);

  // Operator commands of the grid and the control panel, each followed by a status read
  // where the inverter's state changes.
  void RequestStatus(const QString& inverterId);
  void SwitchInverter(const QString& inverterId, bool on);
  void LimitPower(const QString& inverterId, int percent);

  // Debug panel: the command stack and the calibration dump go to the debug log.
  void ShowCommandStack();
  void CalibrationDump();

  // One look at the permission flag (the permission timer calls it; tests call it directly).
  void PermissionLook();
  bool WaitingForPermission() const { return looksLeft_ > 0; }

 private:
  // What the operation's field must be; the field is tested only when there is one.
  enum class FieldKind { None, ModemId, InverterId };
  Outcome check(const QString& field = {}, FieldKind kind = FieldKind::None) const;
  void enqueue(const Command& command);
  QString modem() const { return ctx_.shared.ModemID; }

  LinkContext& ctx_;
  LinkIo& io_;
  Executor& executor_;
  QTimer permissionTimer_;
  int looksLeft_ = 0;
  QString newInverterId_;
};

}  // namespace qzm
