#include "ResponseHandler.h"

#include "Decode.h"
#include "FrameCodec.h"
#include "Patrol.h"
#include "core/Texts.h"

namespace qzm {

bool ResponseHandler::ParseAnswer(const Command& command, const Answer& answer) {
  const int code = command.Code();
  const int slot = FindInverter(ctx_.shared, command.Inverter());

  // Identity reads and the modem-ID write address the modem by a field that is not the
  // configured ID; they are judged by their answer alone.
  const bool ownGate = code == kCodeGetModemId || code == kCodeSetModemId;
  if (!ownGate && command.Modem() != ctx_.shared.ModemID.toUpper()) return false;

  bool handled = false;
  switch (code) {
    case kCodeSetPower:
    case kCodeOn:
    case kCodeOff:
    case kCodeSetInverterId:
    case kCodeUnlock:
    case kCodeGetInverterId:
    case kCodeSetModemId:
    case kCodeGetModemId:
      handled = parseShort(code, command, answer, slot);
      break;
    case kCodeStatus:
      handled = parseStatus(command, answer, slot);
      break;
    case kCodeChartData:
      handled = parseChartData(command, answer, slot);
      break;
    default:
      ctx_.ui.plant.SetListFault();
      return false;
  }
  if (handled) ctx_.ui.plant.SetListFault();
  return handled;
}

bool ResponseHandler::parseShort(int code, const Command& command, const Answer& answer, int slot) {
  const bool echo = answer.Echoes(command.Frame());
  const QString modem = command.Modem();
  const QString inverter = command.Inverter();
  const QString codeText = command.CodeText();

  switch (code) {
    case kCodeSetPower:
    case kCodeOn:
    case kCodeOff:
      if (!echo) return false;
      ctx_.plant.Acknowledged(slot, command);
      return true;
    case kCodeUnlock:
      if (!echo) return false;
      // An answer after the write stopped waiting unlocks nothing the station will use.
      if (!ctx_.st.awaitingPermission) {
        ctx_.ui.control.SetControlInfo(
            codeText + QStringLiteral(" 逆变器编码写入验证......成功，但等待已超时：编码未写入"));
        return true;
      }
      ctx_.ui.control.SetControlInfo(codeText + QStringLiteral(" 逆变器编码写入验证......成功"));
      ctx_.st.passWriteID = true;
      return true;
    case kCodeSetInverterId:
      if (!echo) return false;
      ctx_.ui.control.SetControlInfo(
          codeText + QStringLiteral(" 逆变器编码写入......成功,新编码为：") + inverter);
      return true;
    case kCodeGetInverterId: {
      // The inverter answers with its own ID in the inverter field.
      if (!answer.IsHead() || answer.Code() != code) {
        ctx_.ui.control.SetControlInverterId(QString());
        return false;
      }
      const QString id = answer.Inverter();
      ctx_.ui.control.SetControlInverterId(id);
      ctx_.ui.control.SetControlInfo(codeText +
                                     QStringLiteral(" 逆变器编码读取......成功，编码为：") + id);
      return true;
    }
    case kCodeSetModemId:
      if (!answer.IsHead() || answer.Code() != code) return false;
      ctx_.ui.control.SetControlInfo(
          codeText + QStringLiteral(" Modem编码写入......成功，新编码为：") + modem);
      return true;
    case kCodeGetModemId: {
      // The modem answers with its own ID in the modem field.
      if (!answer.IsHead() || answer.Code() != code) return false;
      const QString id = answer.Modem();
      // The "any modem" address and a blank ID are no modem's own (an echo of the request).
      if (id == QStringLiteral("FFFFFFFF") || id == QStringLiteral("00000000")) return false;
      ctx_.shared.ModemID = id;
      ctx_.ui.control.SetModemIdFields(id);
      ctx_.ui.control.SetControlInfo(codeText +
                                     QStringLiteral(" Modem编码读取......成功，编码为：") + id);
      return true;
    }
    default:
      return false;
  }
}

bool ResponseHandler::parseStatus(const Command& command, const Answer& answer, int slot) {
  const std::optional<StatusReading> reading =
      DecodeStatus(command.Inverter(), answer, ctx_.calibration);
  if (!reading) return false;
  if (slot > 0) {
    ctx_.plant.StatusRead(slot, command, *reading);
    if (ctx_.st.queueInProgress == QueueId::Patrol) patrol_.Patrolled(slot);
  }
  ctx_.ui.log.AddGroupLog(GroupLogLine(command, QStringLiteral("...Successed!")), LogColour::Green,
                          true);
  return true;
}

bool ResponseHandler::parseChartData(const Command& command, const Answer& answer, int slot) {
  const std::optional<FiveMinuteReading> reading =
      DecodeFiveMinute(command.Inverter(), answer, ctx_.calibration);
  if (!reading) return false;
  // Only the poll's read belongs to an interval: a read the installer asks for shows what
  // the inverter has, but its interval is recorded by the poll.
  const bool polled = ctx_.st.queueInProgress == QueueId::Poll;
  ctx_.plant.FiveMinuteRead(slot, command, *reading, polled);
  if (polled && slot > 0) ++ctx_.st.cycleAnswered;
  if (polled) endOfCycleIfLast(command.Inverter());
  return true;
}

void ResponseHandler::endOfCycleIfLast(const QString& inverterId) {
  const int max = ctx_.shared.MaxInverterNum;
  if (max <= 0 || inverterId != ctx_.shared.slot(max).InverterID) return;
  const QDateTime boundary = ctx_.CycleBoundary();
  if (ctx_.st.runningCycle == boundary) ctx_.st.runningCycle = QDateTime();
  ctx_.plant.CycleEnded(boundary, ctx_.st.cycleAnswered);
  if (ctx_.cycleEnded) ctx_.cycleEnded(boundary, ctx_.st.cycleAnswered);
}

void ResponseHandler::ApplyCommandFailure(const Command& command) {
  const int code = command.Code();
  const QString modem = command.Modem();
  const QString inverter = command.Inverter();
  const QString codeText = command.CodeText();
  const QString who = modem + QLatin1Char('/') + inverter;
  const int slot = FindInverter(ctx_.shared, inverter);
  const bool polled = ctx_.st.queueInProgress == QueueId::Poll;

  switch (code) {
    case kCodeStatus:
      ctx_.ui.log.AddGroupLog(GroupLogLine(command, QStringLiteral("...Failed!")), LogColour::Red,
                              true);
      if (slot > 0 && ctx_.st.queueInProgress == QueueId::Patrol) patrol_.Patrolled(slot);
      break;
    case kCodeChartData:
      ctx_.ui.log.AddGroupLog(
          ctx_.Text(Txt::ChartDataFailed) + who + ctx_.Text(Txt::PowerFailedEnd), LogColour::Red);
      break;
    case kCodeSetInverterId:
      ctx_.ui.control.SetControlInfo(
          codeText + QStringLiteral(" 逆变器编码写入......失败,要写入的编码为：") + inverter);
      break;
    case kCodeGetInverterId:
      ctx_.ui.control.SetControlInfo(codeText + QStringLiteral(" 逆变器编码读取......失败"));
      break;
    case kCodeSetModemId:
      ctx_.ui.control.SetControlInfo(
          codeText + QStringLiteral(" Modem编码写入......失败,要写入的编码为:") + modem);
      break;
    case kCodeGetModemId:
      ctx_.ui.control.SetControlInfo(codeText + QStringLiteral(" Modem编码读取......失败"));
      break;
    case kCodeUnlock:
      ctx_.ui.log.AddStatusLog(codeText + QStringLiteral(" 逆变器编码写入验证......失败"));
      break;
    default:
      break;
  }

  if (code >= kCodeSetPower && code <= kCodeChartData) ctx_.plant.Failed(slot, command, polled);
  // Recorded after the failure is applied, so the row shows the inverter as it now is.
  if (code == kCodeChartData && polled) endOfCycleIfLast(inverter);
}

}  // namespace qzm
