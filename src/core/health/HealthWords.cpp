/*
 * Turns classes, reasons and ageing figures into station texts: each function picks a text for the
 * settings and, where it has figures, fills its placeholders. HealthReasonText relies on the
 * fields Classify set for that reason.
 */
#include "HealthWords.h"

#include <cmath>

#include "core/TextTable.h"
#include "core/Texts.h"

namespace qzm {

// lround takes halves away from zero, so a share of 0.125 gives "13".
QString PercentText(double share) {
  return QString::number(static_cast<long long>(std::lround(share * 100)));
}

QString AgeingText(const SystemSettings& settings, const InverterAgeing& a) {
  const auto number = [](double v, int decimals) { return QString::number(v, 'f', decimals); };
  std::vector<std::pair<QString, QString>> values = {{QStringLiteral("p%"), number(a.peakW, 0)},
                                                     {QStringLiteral("e%"), number(a.kwh, 2)}};
  // Both figures of last year must be present for the comparison; with only one of them the text
  // without history is used.
  if (!a.kwhLastYear || !a.peakWLastYear)
    return TextTable::fill(LangText(settings, Txt::HealthAgeingNoHistory), values);
  values.push_back({QStringLiteral("q%"), number(*a.peakWLastYear, 0)});
  values.push_back({QStringLiteral("f%"), number(*a.kwhLastYear, 2)});
  return TextTable::fill(LangText(settings, Txt::HealthAgeing), values);
}

QString HealthClassText(const SystemSettings& settings, HealthClass c) {
  switch (c) {
    case HealthClass::Ok:
      return LangText(settings, Txt::HealthClassOk);
    case HealthClass::Low:
      return LangText(settings, Txt::HealthClassLow);
    case HealthClass::Dead:
      return LangText(settings, Txt::HealthClassDead);
    case HealthClass::Intermittent:
      return LangText(settings, Txt::HealthClassIntermittent);
    case HealthClass::Unknown:
      break;
  }
  return LangText(settings, Txt::HealthClassUnknown);
}

// `rules` should be the thresholds the inverter was judged by, as PlantHealthSnapshot keeps them;
// newer settings would make the text quote limits that did not lead to this class.
QString HealthReasonText(const SystemSettings& settings, const InverterHealth& h,
                         const HealthSettings& rules) {
  // An invalid date gives an empty string. Classify sets no day for too few peers or no judged
  // day, and those two texts are not given one.
  const QString day = h.reasonDay.toString(QStringLiteral("yyyy-MM-dd"));
  const auto fill = [&](int text, std::vector<std::pair<QString, QString>> values) {
    return TextTable::fill(LangText(settings, text), values);
  };
  switch (h.reason) {
    case HealthReason::AtPeers:
      return fill(Txt::HealthAtPeers,
                  {{QStringLiteral("r%"), PercentText(h.ratio)}, {QStringLiteral("d%"), day}});
    case HealthReason::BelowPeers:
      return fill(Txt::HealthBelowPeers, {{QStringLiteral("t%"), PercentText(rules.lowRatio)},
                                          {QStringLiteral("n%"), QString::number(rules.lowDays)},
                                          {QStringLiteral("r%"), PercentText(h.ratio)},
                                          {QStringLiteral("d%"), day}});
    case HealthReason::NoEnergy:
      return fill(Txt::HealthNoEnergy, {{QStringLiteral("d%"), day}});
    case HealthReason::FailedReads:
      return fill(Txt::HealthFailedReads, {{QStringLiteral("p%"), PercentText(h.failedShare)},
                                           {QStringLiteral("d%"), day}});
    // The number shown is the peers found, not the minimum required.
    case HealthReason::FewPeers:
      return fill(Txt::HealthFewPeers, {{QStringLiteral("n%"), QString::number(h.peerCount)}});
    case HealthReason::NoJudgedDay:
      break;
  }
  return LangText(settings, Txt::HealthNoJudgedDay);
}

}  // namespace qzm
