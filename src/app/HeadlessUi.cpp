/*
 * Turns status lines, group log lines, cycle figures, boxes and questions into stamped text lines,
 * each written through the print overload that takes a stream. Routine lines go to out_, warning
 * and error boxes to err_. The one state kept between calls is the time of the last printed
 * replacing line, which ReplaceLastStatusLog uses for throttling and AddStatusLog clears.
 */
#include "HeadlessUi.h"

namespace qzm {

void HeadlessUi::print(const char* level, const QString& text) {
  print(out_, level, text);
}

void HeadlessUi::print(QTextStream& to, const char* level, const QString& text) {
  // Qt::endl also flushes, so a line reaches a pipe or log file at once and not when a buffer
  // fills.
  to << clock_.now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) << ' ' << level << ' ' << text
     << Qt::endl;
}

void HeadlessUi::AddStatusLog(const QString& line, LogColour colour) {
  // An ordinary line ends the throttling, so the next replacing line is printed without waiting.
  lastReplacement_ = QDateTime();
  printStatus(line, colour);
}

void HeadlessUi::ReplaceLastStatusLog(const QString& line, LogColour colour) {
  const QDateTime now = clock_.now();
  // After a print at 10:00:00, a line at 10:00:59 is dropped and one at 10:01:00 is printed.
  // Dropped lines leave the stored time alone, so a steady stream still gets through.
  if (lastReplacement_.isValid() && lastReplacement_.secsTo(now) < 60) return;
  lastReplacement_ = now;
  printStatus(line, colour);
}

void HeadlessUi::printStatus(const QString& line, LogColour colour) {
  switch (colour) {
    case LogColour::Green:
      print("OK   ", line);
      break;
    case LogColour::Red:
      print("ERROR", line);
      break;
    default:
      print("INFO ", line);
      break;
  }
}

void HeadlessUi::AddGroupLog(const QString& line, LogColour colour, bool /*replaceLast*/) {
  if (colour == LogColour::Red && !line.endsWith(QStringLiteral("...Repeat!")))
    print("ERROR", line);
}

void HeadlessUi::PrintCycleSummary(const PlantState& plant, const QDateTime& boundary,
                                   int answered) {
  int faulty = 0;
  double power = 0;
  // Slots count from 1. With no inverters the loop is skipped and the sums stay 0.
  for (int n = 1; n <= plant.MaxInverterNum; ++n) {
    const InverterSlot& s = plant.slot(n);
    faulty += s.InverterStatus == StatusFault;
    power += s.PowerFive;
  }
  print("INFO ", QStringLiteral("Cycle %1: %2 of %3 inverters answered, %4 faulty, plant %5 W, "
                                "today %6 kWh")
                     .arg(boundary.toString(QStringLiteral("hh:mm")))
                     .arg(answered)
                     .arg(plant.MaxInverterNum)
                     .arg(faulty)
                     .arg(power, 0, 'f', 1)
                     .arg(plant.PlantKwhDay, 0, 'f', 4));
}

void HeadlessUi::ShowBox(const QString& caption, const QString& text, BoxIcon icon) {
  const char* level = icon == BoxIcon::Error     ? "ERROR"
                      : icon == BoxIcon::Warning ? "WARN "
                                                 : "INFO ";
  // A problem shown in a box goes where a service manager and a terminal both show problems.
  if (icon == BoxIcon::Error || icon == BoxIcon::Warning) {
    // The two-argument arg fills both places in one pass, so a "%1" inside the caption or text is
    // printed as it stands.
    print(err_, level, QStringLiteral("[%1] %2").arg(caption, text));
    return;
  }
  print(level, QStringLiteral("[%1] %2").arg(caption, text));
}

bool HeadlessUi::AskYesNo(const QString& caption, const QString& text, bool defaultYes) {
  print("ASK  ",
        QStringLiteral("[%1] %2 -> %3")
            .arg(caption, text, defaultYes ? QStringLiteral("Yes") : QStringLiteral("No")));
  // Returns at once without reading any input, so a question cannot block a station that nobody
  // watches.
  return defaultYes;
}

}  // namespace qzm
