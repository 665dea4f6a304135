#include "ResponseHandler.h"

#include "FrameCodec.h"
#include "Patrol.h"
#include "core/Texts.h"

namespace qzm {

namespace {

// The head of a data answer repeats the code and the inverter of its request. A late answer of
// an inverter that was given up on must not be stored as the reading of the next one.
bool fromInverter(const Answer& answer, int code, const QString& inverterId) {
  return answer.Code() == code && answer.Inverter() == inverterId;
}

// Amperes times volts (both x10000) more than 100 W above the model's rating: a misreading.
// Multiplied in floating point, as the product of two misread values overflows 64 bits.
bool AboveRating(Fixed4 current, Fixed4 voltage, int model) {
  return static_cast<double>(current) * static_cast<double>(voltage) >
         (ModelRatedPower(model) + 100) * 1e8;
}

int le16(const QByteArray& d, int at) {
  return (static_cast<unsigned char>(d[at])) | (static_cast<unsigned char>(d[at + 1]) << 8);
}

}  // namespace

void ResponseHandler::refreshPanels() {
  ctx_.ui.plant.ShowPlantSummary();
  ctx_.ui.plant.GetDetailListSelectionInfo();
}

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
  const QString who = modem + QLatin1Char('/') + inverter;
  auto switched = [&](InverterState status, int textBefore, int textAfter) {
    if (slot > 0) {
      ctx_.shared.slot(slot).InverterStatus = status;
      ctx_.ui.plant.RefreshSingle(slot);
    }
    refreshPanels();
    ctx_.ui.log.AddStatusLog(ctx_.Text(textBefore) + who + ctx_.Text(textAfter), LogColour::Green);
  };

  switch (code) {
    case kCodeSetPower:
      if (!echo) return false;
      if (slot > 0) ctx_.shared.slot(slot).PowerTrack = command.Byte(7);
      switched(StatusOn, Txt::PowerSet, Txt::PowerSetEnd);
      return true;
    case kCodeOn:
      if (!echo) return false;
      switched(StatusOn, Txt::SwitchedOn, Txt::SwitchedEnd);
      return true;
    case kCodeOff:
      if (!echo) return false;
      switched(StatusOff, Txt::SwitchedOff, Txt::SwitchedEnd);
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
  const std::optional<QByteArray> data = answer.Data(9);
  if (!data) return false;
  const int row = answer.CalibrationRow();
  if (row < 0) return false;  // not a status answer of any calibration row
  const QString inverterId = command.Inverter();
  if (!fromInverter(answer, kCodeStatus, inverterId)) return false;

  const QByteArray& d = *data;
  const int model = ModelOfID(inverterId);
  const Calibration& cal = ctx_.calibration;
  const int dcCurrentCode = le16(d, 0);
  const int dcVoltageCode = le16(d, 2);
  const int acCurrentCode = le16(d, 4);
  const int acVoltageCode = le16(d, 6);
  const int temperatureCode = static_cast<unsigned char>(d[8]);

  Fixed4 acVoltage = cal.CalAcVoltage(model, acVoltageCode, row);
  Fixed4 dcCurrent = cal.CalDcCurrent(model, dcCurrentCode, row);
  Fixed4 dcVoltage = cal.CalDcVoltage(model, dcVoltageCode, row);
  Fixed4 acCurrent = cal.CalAcCurrent(model, acCurrentCode, row, acVoltage);
  const int temperature = cal.CalTemperature(temperatureCode, row);
  // An apparent output more than 100 W above the rating is a misreading, and so is an input
  // no panel of the model can deliver (a code beyond the tables reads thousands of amperes).
  if (AboveRating(acCurrent, acVoltage, model) || AboveRating(dcCurrent, dcVoltage, model))
    dcCurrent = dcVoltage = acCurrent = acVoltage = 0;

  if (slot > 0) {
    InverterSlot& s = ctx_.shared.slot(slot);
    s.InverterCalRow = row;
    auto store = [&] {
      s.DcCurrent = dcCurrent;
      s.AcCurrentCode = acCurrentCode;
      s.DcVoltage = dcVoltage;
      s.AcCurrent = acCurrent;
      s.AcVoltage = acVoltage;
      s.Temperature = temperature;
    };
    // Off is left only when both DC values are present, On only when both are absent.
    if (s.InverterStatus == StatusOff) {
      store();
      if (dcCurrent != 0 && dcVoltage != 0) s.InverterStatus = StatusOn;
    } else {
      s.InverterStatus = StatusOn;
      store();
      if (dcCurrent == 0 && dcVoltage == 0) s.InverterStatus = StatusOff;
    }
    if (ctx_.st.queueInProgress == QueueId::Patrol) patrol_.Patrolled(slot);
    ctx_.ui.plant.RefreshSingle(slot);
    ctx_.ui.charts.InverterAnswered(inverterId);
  }
  ctx_.ui.log.AddGroupLog(GroupLogLine(command, QStringLiteral("...Successed!")), LogColour::Green,
                          true);
  return true;
}

bool ResponseHandler::parseChartData(const Command& command, const Answer& answer, int slot) {
  const std::optional<QByteArray> data = answer.Data(20);
  if (!data) return false;
  const int row = answer.CalibrationRow();
  if (row < 0) return false;
  const QByteArray& d = *data;
  const QString digits = HexDigits(d);
  const QString inverterId = command.Inverter();
  if (!fromInverter(answer, kCodeChartData, inverterId)) return false;

  // Only the poll's read belongs to an interval: a read the installer asks for shows what
  // the inverter has, but its interval is recorded by the poll, so it adds no energy and
  // leaves the reading that is waiting for its row alone.
  const bool polled = ctx_.st.queueInProgress == QueueId::Poll;
  const int model = ModelOfID(inverterId);
  const Calibration& cal = ctx_.calibration;
  const Fixed4 limit = static_cast<Fixed4>(ModelRatedPower(model) + 100) * 10000;
  int count = 0;
  Fixed4 powerSum = 0;
  Fixed4 energy = 0;
  for (int n = 0; n < 5; ++n) {
    const int currentCode = le16(d, n * 4);
    const int voltageCode = le16(d, n * 4 + 2);
    const Fixed4 v = cal.CalAcVoltage(model, voltageCode, row);
    const Fixed4 i = cal.CalAcCurrent(model, currentCode, row, v);
    const Fixed4 raw = NearestEven(static_cast<double>(i) * static_cast<double>(v) / 10000.0);
    if (cal.CalPower(model, currentCode, row, v, raw) < limit) {
      ++count;
      // Accumulated with the correction of code 1023; one sample stands for one minute.
      const Fixed4 p = cal.CalPower(model, 1023, row, v, raw);
      powerSum += p;
      energy = NearestEven(static_cast<double>(energy) + static_cast<double>(p) / 60000.0);
    }
  }
  energy = NearestEven(RoundTo(4, static_cast<double>(energy) / 10000.0) * 10000.0);
  if (slot > 0 && ctx_.shared.slot(slot).InverterStatus == StatusOff) powerSum = energy = 0;
  const double power = count >= 1 ? static_cast<double>(powerSum) / count / 10000.0 : 0.0;
  const double kwh = count >= 1 ? static_cast<double>(energy) / 10000.0 : 0.0;

  if (!polled)
    ctx_.ui.control.SetControlInfo(command.CodeText() +
                                   QStringLiteral(" 五分钟数据读取......成功：") +
                                   QString::number(power, 'f', 1) + QStringLiteral(" W, ") +
                                   QString::number(kwh, 'f', 4) + QStringLiteral(" kWh"));
  if (slot > 0) {
    InverterSlot& s = ctx_.shared.slot(slot);
    s.InverterCalRow = row;
    if (polled) {
      s.PowerFiveStr = digits;
      s.PowerFive = power;
      s.KwhFive = kwh;
      SharedState& p = ctx_.shared;
      if (count >= 1)
        for (double* total :
             {&s.KwhDay, &p.PlantKwhDay, &p.PlantKwhMonth, &p.PlantKwhYear, &p.PlantKwhAll})
          *total = (*total * 10000.0 + static_cast<double>(energy)) / 10000.0;
      s.RecordDue = true;
      ++ctx_.st.cycleAnswered;
    }
    if (s.InverterStatus != StatusOff) s.InverterStatus = StatusOn;
    ctx_.ui.plant.RefreshSingle(slot);
  }
  refreshPanels();
  if (polled) endOfCycleIfLast(inverterId);
  ctx_.ui.plant.ShowPlantSummary();
  return true;
}

void ResponseHandler::endOfCycleIfLast(const QString& inverterId) {
  const int max = ctx_.shared.MaxInverterNum;
  if (max <= 0 || inverterId != ctx_.shared.slot(max).InverterID) return;
  const QDateTime boundary = ctx_.CycleBoundary();
  ctx_.ui.charts.AddDayChartNode();
  ctx_.ui.charts.UpdateMonthChart();
  ctx_.recording.SaveCycle(boundary);
  ctx_.recording.SaveMStatus();
  if (ctx_.st.runningCycle == boundary) ctx_.st.runningCycle = QDateTime();
  ctx_.shared.LastCycleEnd = ctx_.clock.now();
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
  auto red = [&](int before, int after) {
    ctx_.ui.log.AddStatusLog(ctx_.Text(before) + who + ctx_.Text(after), LogColour::Red);
  };

  switch (code) {
    case kCodeSetPower:
      red(Txt::PowerFailed, Txt::PowerFailedEnd);
      break;
    case kCodeStatus:
      ctx_.ui.log.AddGroupLog(GroupLogLine(command, QStringLiteral("...Failed!")), LogColour::Red,
                              true);
      if (slot > 0 && ctx_.st.queueInProgress == QueueId::Patrol) patrol_.Patrolled(slot);
      if (!inverter.isEmpty()) ctx_.ui.charts.InverterAnswered(inverter);
      break;
    case kCodeOn:
      red(Txt::SwitchOnFailed, Txt::SwitchFailedEnd);
      break;
    case kCodeOff:
      red(Txt::SwitchOffFailed, Txt::SwitchFailedEnd);
      break;
    case kCodeChartData:
      if (slot > 0 && polled) {
        InverterSlot& s = ctx_.shared.slot(slot);
        s.PowerFiveStr.clear();
        s.PowerFive = 0;
        s.KwhFive = 0;
        s.RecordDue = true;  // the interval is recorded, as silent
      }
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

  if (code >= kCodeSetPower && code <= kCodeChartData) {
    if (slot > 0) {
      InverterSlot& s = ctx_.shared.slot(slot);
      if (s.InverterStatus != StatusOff && s.InverterStatus != StatusNull) {
        s.InverterStatus = StatusFault;
        s.ClearLiveValues();
        ctx_.ui.plant.RefreshSingle(slot);
        refreshPanels();
      }
    }
    ctx_.ui.plant.SetListFault();
  }
  // Recorded after the failure is applied, so the row shows the inverter as it now is.
  if (code == kCodeChartData && polled) endOfCycleIfLast(inverter);
}

}  // namespace qzm
