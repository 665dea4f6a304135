/*
 * Applies what the link heard to the inverter slots and tells the screen. Readings update a slot's
 * values and state; a polled five-minute reading, or its failure, also marks the slot's record as
 * due, and CycleEnded has the cycle saved. An acknowledged command sets the state at once, while a
 * failed one turns the slot to fault unless it is StatusOff or StatusNull. Slots count from 1:
 * most handlers take 0 as an inverter without a slot, but StatusRead needs a real one.
 */
#include "PlantModel.h"

#include "link/FrameCodec.h"

namespace qzm {

void PlantModel::refreshPanels() {
  ui_.plant.ShowPlantSummary();
  ui_.plant.GetDetailListSelectionInfo();
}

void PlantModel::StatusRead(int slot, const Command& command, const StatusReading& r) {
  InverterSlot& s = state_.slot(slot);
  s.InverterCalRow = r.calRow;
  s.heard = Heard::Answering;
  auto store = [&] {
    s.DcCurrent = r.dcCurrent;
    s.AcCurrentCode = r.acCurrentCode;
    s.DcVoltage = r.dcVoltage;
    s.AcCurrent = r.acCurrent;
    s.AcVoltage = r.acVoltage;
    s.Temperature = r.temperature;
  };
  // Off is left only when both DC values are present, On only when both are absent.
  if (s.InverterStatus == StatusOff) {
    // A DC voltage of 30 with a current of 0 changes neither side: an inverter that was off stays
    // off and one that was on stays on, so the state does not flicker at low light.
    store();
    if (r.dcCurrent != 0 && r.dcVoltage != 0) s.InverterStatus = StatusOn;
  } else {
    // An answer also ends StatusFault or StatusNull here; only two zero DC values then turn the
    // slot off.
    s.InverterStatus = StatusOn;
    store();
    if (r.dcCurrent == 0 && r.dcVoltage == 0) s.InverterStatus = StatusOff;
  }
  ui_.plant.RefreshSingle(slot);
  ui_.charts.InverterAnswered(command.Inverter());
}

void PlantModel::FiveMinuteRead(int slot, const Command& command, const FiveMinuteReading& r,
                                bool polled) {
  // An inverter that is off produced nothing, whatever its samples say.
  const bool off = slot > 0 && state_.slot(slot).InverterStatus == StatusOff;
  const Fixed4 energy = off ? 0 : r.energy;
  const double power = off ? 0.0 : r.Power();
  const double kwh = off ? 0.0 : r.Kwh();

  if (!polled)
    ui_.control.SetControlInfo(command.CodeText() + QStringLiteral(" 五分钟数据读取......成功：") +
                               QString::number(power, 'f', 1) + QStringLiteral(" W, ") +
                               QString::number(kwh, 'f', 4) + QStringLiteral(" kWh"));
  if (slot > 0) {
    InverterSlot& s = state_.slot(slot);
    s.InverterCalRow = r.calRow;
    s.heard = Heard::Answering;
    // Only the poll's read belongs to an interval: one the installer asks for adds no energy
    // and leaves the reading that waits for its row alone.
    if (polled) {
      s.PowerFiveStr = r.digits;
      s.PowerFive = power;
      s.KwhFive = kwh;
      // The energy counts ten-thousandths of a kWh, so the totals are scaled to match: 12.5 with
      // an energy of 250 gives (125000 + 250) / 10000 = 12.525. A reading without samples adds
      // nothing.
      if (r.samples >= 1)
        for (double* total : {&s.KwhDay, &state_.PlantKwhDay, &state_.PlantKwhMonth,
                              &state_.PlantKwhYear, &state_.PlantKwhAll})
          *total = (*total * 10000.0 + static_cast<double>(energy)) / 10000.0;
      // Set even when there were no samples or the inverter is off, so that the interval still
      // gets its record.
      s.RecordDue = true;
    }
    // Samples alone do not bring an inverter back from off; that takes a status reading or an
    // acknowledged command.
    if (s.InverterStatus != StatusOff) s.InverterStatus = StatusOn;
    ui_.plant.RefreshSingle(slot);
  }
  refreshPanels();
}

void PlantModel::Acknowledged(int slot, const Command& command) {
  const QString who = command.Modem() + QLatin1Char('/') + command.Inverter();
  // The defaults are those of a switch-on. A power limit keeps the state and changes both texts; a
  // switch-off keeps the closing text and changes the state.
  InverterState status = StatusOn;
  int before = Txt::SwitchedOn, after = Txt::SwitchedEnd;
  switch (command.Code()) {
    case kCodeSetPower:
      // The limit comes from the command that was sent, since the acknowledgement hands over no
      // value of its own.
      if (slot > 0) state_.slot(slot).PowerTrack = command.Byte(7);
      before = Txt::PowerSet;
      after = Txt::PowerSetEnd;
      break;
    case kCodeOff:
      status = StatusOff;
      before = Txt::SwitchedOff;
      break;
    default:
      break;
  }
  if (slot > 0) {
    state_.slot(slot).InverterStatus = status;
    ui_.plant.RefreshSingle(slot);
  }
  refreshPanels();
  ui_.log.AddStatusLog(text(before) + who + text(after), LogColour::Green);
}

void PlantModel::Failed(int slot, const Command& command, bool polled) {
  const QString who = command.Modem() + QLatin1Char('/') + command.Inverter();
  auto red = [&](int before, int after) {
    ui_.log.AddStatusLog(text(before) + who + text(after), LogColour::Red);
  };
  switch (command.Code()) {
    case kCodeSetPower:
      red(Txt::PowerFailed, Txt::PowerFailedEnd);
      break;
    case kCodeOn:
      red(Txt::SwitchOnFailed, Txt::SwitchFailedEnd);
      break;
    case kCodeOff:
      red(Txt::SwitchOffFailed, Txt::SwitchFailedEnd);
      break;
    case kCodeStatus:
      // The charts get the same call for a failed status read as StatusRead makes for a good one.
      if (!command.Inverter().isEmpty()) ui_.charts.InverterAnswered(command.Inverter());
      break;
    case kCodeChartData:
      if (slot > 0 && polled) {
        // Zeroed so that the record does not repeat the previous interval's reading. A failed read
        // the installer asked for leaves the waiting one alone.
        InverterSlot& s = state_.slot(slot);
        s.PowerFiveStr.clear();
        s.PowerFive = 0;
        s.KwhFive = 0;
        s.RecordDue = true;  // the interval is recorded, as silent
      }
      break;
    default:
      break;
  }
  if (slot > 0) {
    InverterSlot& s = state_.slot(slot);
    s.heard = Heard::Silent;
    // An inverter that is off may well be silent, so its state stays; heard has already been set
    // to Silent either way.
    if (s.InverterStatus != StatusOff && s.InverterStatus != StatusNull) {
      s.InverterStatus = StatusFault;
      s.ClearLiveValues();
      ui_.plant.RefreshSingle(slot);
      refreshPanels();
    }
  }
  ui_.plant.SetListFault();
}

void PlantModel::CycleEnded(const QDateTime& boundary, int /*answered*/) {
  ui_.charts.AddDayChartNode();
  ui_.charts.UpdateMonthChart();
  recording_.SaveCycle(boundary);
  recording_.SaveMStatus();
  state_.LastCycleEnd = clock_.now();
  ui_.plant.ShowPlantSummary();
}

void PlantModel::CycleCut(const QDateTime& boundary) {
  // Only readings no record has taken yet: a cycle that ended has nothing left.
  recording_.SaveCycle(boundary);
}

void PlantModel::ReadingsGone(int lastSlot) {
  for (int n = 1; n <= lastSlot; ++n) {
    InverterSlot& s = state_.slot(n);
    s.ClearLiveValues();
    s.PowerFiveStr.clear();
    s.PowerFive = 0;
    // A slot that was not answering keeps the state it had. The energy totals are not touched
    // here.
    if (s.heard == Heard::Answering) s.heard = Heard::Silent;
  }
}

RollOver PlantModel::CheckDate() {
  return RollOverTotals(state_, clock_.today());
}

}  // namespace qzm
