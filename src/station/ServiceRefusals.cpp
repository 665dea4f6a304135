/*
 * Maps a refused operation's outcome to a text and to the place it is shown, a box or the info
 * line. Operation serves the control-panel operations and Direct the ones that skip the busy test;
 * both return the outcome unchanged, so a caller can pass it straight on.
 */
#include "ServiceRefusals.h"

#include "Dialogs.h"
#include "core/SharedState.h"
#include "core/TextTable.h"
#include "core/Texts.h"
#include "core/ui/ControlView.h"

namespace qzm {

const QString ServiceRefusals::kWarning = QStringLiteral("警告");
const QString ServiceRefusals::kNotConnected =
    QStringLiteral("系统还未联机，请联机后再执行本操作!");
const QString ServiceRefusals::kBusy =
    QStringLiteral("上次的操作还没完成，请稍等几秒钟后在执行本操作！");
const QString ServiceRefusals::kNoModemId = QStringLiteral("未输入Modem编码!");
const QString ServiceRefusals::kNoInverterId = QStringLiteral("未输入逆变器编码!");

using Outcome = Maintenance::Outcome;

Outcome ServiceRefusals::Operation(Outcome outcome, Field field, bool boxWhenNotConnected) const {
  // Field::None falls on the inverter's side, which matters only for an empty or bad field.
  const bool modem = field == Field::ModemId;
  switch (outcome) {
    case Outcome::Queued:
      break;
    case Outcome::NotConnected:
      if (boxWhenNotConnected)
        dialogs_.ShowBox(kWarning, kNotConnected, BoxIcon::Warning);
      else
        info_.SetControlInfo(kNotConnected);
      break;
    case Outcome::EmptyField:
      dialogs_.ShowBox(kWarning, modem ? kNoModemId : kNoInverterId, BoxIcon::Warning);
      break;
    case Outcome::BadField:
      dialogs_.ShowBox(kWarning,
                       LangText(state_, modem ? Txt::ModemIdFormat : Txt::InverterIdFormat),
                       BoxIcon::Warning);
      break;
    case Outcome::Busy:
      info_.SetControlInfo(kBusy);
      break;
  }
  return outcome;
}

Outcome ServiceRefusals::Direct(Outcome outcome, const QString& rawText) const {
  if (outcome == Outcome::NotConnected)
    dialogs_.ShowBox(LangText(state_, Txt::SystemMessage), LangText(state_, Txt::NotOnline),
                     BoxIcon::Warning);
  else if (outcome == Outcome::BadField)
    info_.SetControlInfo(RawRefusal(rawText));
  return outcome;
}

QString ServiceRefusals::RawRefusal(const QString& rawText) const {
  // The outcome says only that the text was refused, so it is read again here to find the group at
  // fault.
  const RawFrame frame = ReadRawFrame(rawText);
  switch (frame.fault) {
    case RawFrame::Fault::NotHex:
    case RawFrame::Fault::OddDigits:
      return TextTable::fill(
          LangText(state_,
                   frame.fault == RawFrame::Fault::NotHex ? Txt::RawNotHex : Txt::RawOddDigits),
          {{QStringLiteral("t%"), frame.group}});
    case RawFrame::Fault::None:
    case RawFrame::Fault::Empty:
      break;
  }
  // Reached when the reading names no faulty group, as with a text that holds no digits.
  return LangText(state_, Txt::RawNoHexDigit);
}

}  // namespace qzm
