/*
 * Parses the panel fault options and answers two questions about an inverter: what share of its
 * power it delivers at a given minute, and whether a read fails. The Add methods fill three tables
 * keyed by inverter ID, which Share and Misses only read; an ID without an entry behaves normally.
 */
#include "PanelFaults.h"

#include <QStringList>
#include <QTime>

namespace zelsim {

namespace {

bool ParseId(const QString& text, std::uint16_t* id) {
  bool ok = false;
  const uint v = text.toUInt(&ok, 16);
  // Exactly four characters are required, so the value fits 16 bits and the cast loses nothing.
  if (!ok || text.size() != 4) return false;
  *id = std::uint16_t(v);
  return true;
}

// "ID:PCT" with PCT 0..100.
bool ParseIdPercent(const QString& text, std::uint16_t* id, int* percent) {
  const QStringList parts = text.trimmed().split(':');
  if (parts.size() != 2 || !ParseId(parts[0], id)) return false;
  bool ok = false;
  *percent = parts[1].toInt(&ok);
  return ok && *percent >= 0 && *percent <= 100;
}

}  // namespace

double PanelFaults::Share(std::uint16_t id, double minuteOfDay) const {
  double share = derate.value(id, 100) / 100.0;
  // Overlapping ranges multiply, also with the derating: 50 percent inside one shade gives 0.05,
  // inside two 0.005.
  for (const Shade& s : shade.value(id))
    if (minuteOfDay >= s.fromMinute && minuteOfDay < s.toMinute) share *= kShadedShare;
  return share;
}

bool PanelFaults::Misses(std::uint16_t id, QRandomGenerator& random) const {
  const int percent = intermittent.value(id, 0);
  // The draw is 0..99, so 100 percent misses each read and 1 percent only on a 0.
  return percent > 0 && int(random.bounded(100)) < percent;
}

bool PanelFaults::AddDerate(const QString& text, QString* error) {
  std::uint16_t id = 0;
  int percent = 0;
  if (!ParseIdPercent(text, &id, &percent)) {
    *error = QStringLiteral("bad derate '%1' (want ID:PCT, PCT 0..100)").arg(text);
    return false;
  }
  // A repeated ID replaces the earlier percentage.
  derate.insert(id, percent);
  return true;
}

bool PanelFaults::AddIntermittent(const QString& text, QString* error) {
  std::uint16_t id = 0;
  int percent = 0;
  if (!ParseIdPercent(text, &id, &percent)) {
    *error = QStringLiteral("bad intermittent '%1' (want ID:PCT, PCT 0..100)").arg(text);
    return false;
  }
  intermittent.insert(id, percent);
  return true;
}

bool PanelFaults::AddShade(const QString& text, QString* error) {
  // Only the first colon separates the ID, because the times contain colons too:
  // "1A2B:09:00-11:30" gives minutes 540 to 690. Since the start must precede the end, a range
  // cannot cross midnight.
  const int colon = text.indexOf(':');
  const QStringList range = text.mid(colon + 1).split('-');
  std::uint16_t id = 0;
  const QTime from = range.size() == 2 ? QTime::fromString(range[0], "HH:mm") : QTime();
  const QTime to = range.size() == 2 ? QTime::fromString(range[1], "HH:mm") : QTime();
  if (colon < 0 || !ParseId(text.left(colon), &id) || !from.isValid() || !to.isValid() ||
      !(from < to)) {
    *error = QStringLiteral("bad shade '%1' (want ID:HH:MM-HH:MM)").arg(text);
    return false;
  }
  shade[id].append({from.msecsSinceStartOfDay() / 60000, to.msecsSinceStartOfDay() / 60000});
  return true;
}

}  // namespace zelsim
