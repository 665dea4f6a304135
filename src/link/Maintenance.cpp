#include "Maintenance.h"

#include "Executor.h"
#include "FrameCodec.h"
#include "LinkIo.h"
#include "core/Texts.h"

#include <QRegularExpression>
#include <QSet>

namespace qzm {

namespace {

// Fills the inverter field of requests that name no particular inverter: the modem-ID write and
// the inverter-ID read.
const QString kAnyInverter = QStringLiteral("FFFF");

// Calibration values are x10000; the dump shows them with their four decimals.
QString Decimal(Fixed4 v) {
  // Dividing by a floating-point number keeps the fraction: 12345 gives "1.2345".
  return QString::number(v / 10000.0, 'f', 4);
}

}  // namespace

RawFrame ReadRawFrame(const QString& text) {
  RawFrame frame;
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  const QStringList groups = text.split(blanks, Qt::SkipEmptyParts);
  if (groups.isEmpty()) {
    frame.fault = RawFrame::Fault::Empty;
    return frame;
  }
  QByteArray bytes;
  for (const QString& group : groups) {
    for (QChar c : group)
      if (HexDigitValue(c) < 0) {
        frame.fault = RawFrame::Fault::NotHex;
        frame.group = group;
        return frame;
      }
    if (group.size() % 2 != 0) {
      frame.fault = RawFrame::Fault::OddDigits;
      frame.group = group;
      return frame;
    }
    for (qsizetype i = 0; i < group.size(); i += 2)
      bytes.append(static_cast<char>(HexDigitValue(group[i]) * 16 + HexDigitValue(group[i + 1])));
  }
  frame.bytes = bytes;
  return frame;
}

Maintenance::Maintenance(LinkContext& ctx, LinkIo& io, Executor& executor)
    : ctx_(ctx), io_(io), executor_(executor) {
  // The timer repeats, so PermissionLook has to stop it once the looks are used up or the
  // permission has come.
  permissionTimer_.setInterval(kPermissionLookMs);
  connect(&permissionTimer_, &QTimer::timeout, this, &Maintenance::PermissionLook);
}

Maintenance::Outcome Maintenance::check(const QString& field, FieldKind kind) const {
  if (!ctx_.st.connected()) return Outcome::NotConnected;
  if (kind != FieldKind::None) {
    const QString id = field.trimmed();
    if (id.isEmpty()) return Outcome::EmptyField;
    // The inverter list's own check: an ID the station refuses there is never written to a
    // device, nor read or initialised under it.
    if (!(kind == FieldKind::ModemId ? IsValidModemID(id) : IsValidInverterID(id)))
      return Outcome::BadField;
  }
  if (executor_.OperatorBusy()) return Outcome::Busy;
  return Outcome::Queued;
}

void Maintenance::enqueue(const Command& command) {
  executor_.EnqueueCommand(QueueId::Manual, command);
}

Maintenance::Outcome Maintenance::SetModemId(const QString& field) {
  const Outcome o = check(field, FieldKind::ModemId);
  if (o == Outcome::Queued)
    enqueue(
        BuildRequest(kCodeSetModemId, field.trimmed(), kAnyInverter, TrailerOf(kCodeSetModemId)));
  return o;
}

Maintenance::Outcome Maintenance::GetModemId() {
  const Outcome o = check();
  if (o == Outcome::Queued) enqueue(GetModemIdRequest());
  return o;
}

Maintenance::Outcome Maintenance::GetInverterId() {
  const Outcome o = check();
  if (o == Outcome::Queued)
    enqueue(BuildRequest(kCodeGetInverterId, modem(), kAnyInverter, TrailerOf(kCodeGetInverterId)));
  return o;
}

Maintenance::Outcome Maintenance::SetInverterId(const QString& field) {
  const Outcome o = check(field, FieldKind::InverterId);
  if (o != Outcome::Queued) return o;
  ctx_.st.passWriteID = false;
  enqueue(UnlockRequest(modem(), ctx_.unlockByte));
  // The executor sends the unlock and judges its answer meanwhile; a timer, not a nested loop.
  newInverterId_ = field.trimmed();
  looksLeft_ = kPermissionLooks;
  ctx_.st.awaitingPermission = true;
  permissionTimer_.start();
  return o;
}

void Maintenance::PermissionLook() {
  // Reached when a look is made with no write pending: it only makes sure that the timer and the
  // waiting flag are off.
  if (looksLeft_ <= 0) {
    permissionTimer_.stop();
    ctx_.st.awaitingPermission = false;
    return;
  }
  --looksLeft_;
  // If the permission is there at the second look, looksLeft_ has gone from 4 to 2; the write is
  // queued, the count is forced to 0 and the block below stops the timer in the same call. One
  // unlock thus leads to one write at most.
  if (ctx_.st.passWriteID) {
    enqueue(
        BuildRequest(kCodeSetInverterId, modem(), newInverterId_, TrailerOf(kCodeSetInverterId)));
    ctx_.st.passWriteID = false;
    looksLeft_ = 0;
  }
  // After the last look nothing more is sent: the unlock's own outcome is the only result.
  if (looksLeft_ == 0) {
    permissionTimer_.stop();
    ctx_.st.awaitingPermission = false;
  }
}

Maintenance::Outcome Maintenance::InitializeInverter(const QString& field) {
  const Outcome o = check(field, FieldKind::InverterId);
  if (o != Outcome::Queued) return o;
  const QString id = field.trimmed();
  enqueue(BuildRequest(kCodeOn, modem(), id, TrailerOf(kCodeOn)));
  enqueue(PowerRequest(modem(), id, 0x5F));  // switched on, then limited to 95 %
  return o;
}

Maintenance::Outcome Maintenance::GetChartData(const QString& field) {
  const Outcome o = check(field, FieldKind::InverterId);
  if (o == Outcome::Queued) enqueue(ChartDataRequest(modem(), field.trimmed()));
  return o;
}

Maintenance::Outcome Maintenance::SearchModemId() {
  if (!ctx_.st.connected()) return Outcome::NotConnected;
  enqueue(GetModemIdRequest());
  return Outcome::Queued;
}

Maintenance::Outcome Maintenance::SendRaw(const QString& text) {
  if (!ctx_.st.connected()) return Outcome::NotConnected;
  const RawFrame frame = ReadRawFrame(text);
  if (frame.fault != RawFrame::Fault::None) return Outcome::BadField;
  io_.SendRaw(Command(frame.bytes));
  return Outcome::Queued;
}

// Neither this nor the two methods below test the connection, the ID's format or the busy rule;
// the commands are queued whatever the state, and the caller gets no result.
void Maintenance::RequestStatus(const QString& inverterId) {
  enqueue(StatusRequest(modem(), inverterId));
}

void Maintenance::SwitchInverter(const QString& inverterId, bool on) {
  const int code = on ? kCodeOn : kCodeOff;
  enqueue(BuildRequest(code, modem(), inverterId, TrailerOf(code)));
  RequestStatus(inverterId);
}

void Maintenance::LimitPower(const QString& inverterId, int percent) {
  enqueue(PowerRequest(modem(), inverterId, percent));
  RequestStatus(inverterId);
}

void Maintenance::ShowCommandStack() {
  for (QueueId q : {QueueId::Manual, QueueId::Poll, QueueId::Patrol})
    for (const Command& command : ctx_.queues.Entries(q))
      ctx_.ui.control.AddDebugLog(QStringLiteral("0:") + command.Text(), true);
}

void Maintenance::CalibrationDump() {
  // One block per model and calibration row in use by the listed inverters: a heading, then
  // one line per code 0..500 with the values of each table of that model and row.
  const Calibration& cal = ctx_.calibration;
  QStringList lines;
  QSet<int> done;
  for (int n = 1; n <= ctx_.shared.MaxInverterNum; ++n) {
    const InverterSlot& s = ctx_.shared.slot(n);
    const int model = s.InverterModel, row = s.InverterCalRow;
    // The key joins model and row, so model 2 with row 5 gives 205; it stays unique as long as
    // rows lie between 0 and 99. Slots whose model is outside 1 to 6 are skipped.
    if (model < 1 || model > 6 || done.contains(model * 100 + row)) continue;
    done.insert(model * 100 + row);
    lines << QStringLiteral("%1 row %2: code DC-A DC-V AC-V AC-A(<170V) AC-A(>=170V) Temp")
                 .arg(ModelName(model))
                 .arg(row);
    // AC current is looked up twice because its table depends on the voltage: 0 selects the lower
    // range, and 1700000, which is 170.0000 V in x10000 units, is the first value of the upper
    // one. Each block has 501 such lines under its heading.
    for (int code = 0; code <= 500; ++code)
      lines << QStringList{QString::number(code),
                           Decimal(cal.CalDcCurrent(model, code, row)),
                           Decimal(cal.CalDcVoltage(model, code, row)),
                           Decimal(cal.CalAcVoltage(model, code, row)),
                           Decimal(cal.CalAcCurrent(model, code, row, 0)),
                           Decimal(cal.CalAcCurrent(model, code, row, 1700000)),
                           QString::number(cal.CalTemperature(code, row))}
                   .join(QLatin1Char(' '));
  }
  // Added in one piece: the log's clearing at 999 lines never cuts a dump in two.
  if (!lines.isEmpty()) ctx_.ui.control.AddDebugLog(lines.join(QLatin1Char('\n')), true);
}

}  // namespace qzm
