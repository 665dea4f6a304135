/*
 * Counts the answering inverters and reads the health thresholds, starting from the defaults of
 * HealthSettings so that an absent or rejected entry leaves its default in place.
 */
#include "core/ConfigFile.h"
#include "core/health/PlantHealthSnapshot.h"

#include <QStringList>

#include <optional>
#include <type_traits>

namespace qzm {

namespace {

template <typename T>
void ReadValue(const ConfigFile& file, const char* key, T low, T high, T* value,
               QStringList* problems) {
  const QString name = QStringLiteral("Health/") + QLatin1String(key);
  const std::optional<QString> text = file.Value(name);
  if (!text) return;
  bool ok = false;
  const double read = text->toDouble(&ok);
  // The range test comes before the cast, so a number too large for an int is never converted. For
  // whole-number settings 2.5 fails the comparison with its truncated value 2.
  if (ok && read >= low && read <= high &&
      (std::is_floating_point_v<T> || read == static_cast<T>(read))) {
    *value = static_cast<T>(read);
    return;
  }
  if (problems)
    *problems << QStringLiteral("qzmsys.cfg: %1 \"%2\" is not a number from %3 to %4: %5 is used")
                     .arg(name, *text, QString::number(low), QString::number(high),
                          QString::number(*value));
}

}  // namespace

int InvertersOnline(const PlantState& plant) {
  int n = 0;
  for (int i = 1; i <= plant.MaxInverterNum; ++i)
    if (plant.slot(i).heard == Heard::Answering) ++n;
  return n;
}

HealthSettings ReadHealthSettings(const ConfigFile& file, QStringList* problems) {
  HealthSettings s;
  // The file holds percent and the rules hold shares: 80 is read for 0.8, and the defaults are
  // scaled up so that range check and message speak in percent.
  double low = s.lowRatio * 100, intermittent = s.intermittentShare * 100;
  ReadValue(file, "LowPercent", 1.0, 99.0, &low, problems);
  ReadValue(file, "LowDays", 1, 7, &s.lowDays, problems);
  ReadValue(file, "IntermittentPercent", 1.0, 99.0, &intermittent, problems);
  ReadValue(file, "MinPeers", 1, 998, &s.minPeers, problems);
  ReadValue(file, "MinDayKwh", 0.0, 100.0, &s.minDayKwh, problems);
  s.lowRatio = low / 100;
  s.intermittentShare = intermittent / 100;
  return s;
}

}  // namespace qzm
