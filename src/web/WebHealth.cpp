/*
 * Builds the health answer from the last judgement without judging anything itself. It orders the
 * inverters worst first, writes each with its days, class and reason, joins the ageing figures to
 * it and closes with the counts and a title. Figures that do not exist become null, so a reader
 * can tell them from a real 0. The language of all texts comes from the settings passed in.
 */
#include "WebHealth.h"
#include "WebJson.h"

#include <QJsonArray>

#include <algorithm>

#include "core/Conversions.h"
#include "core/TextTable.h"
#include "core/Texts.h"
#include "core/health/HealthWords.h"

namespace qzm {

namespace {

// A share of the peers' median, to 4 places like the energies.
double Share(double share) {
  return RoundTo(4, share);
}
// `as` rounds the value and is called only when there is one; otherwise the result is null.
QJsonValue Maybe(const std::optional<double>& v, double (*as)(double)) {
  return v ? QJsonValue(as(*v)) : QJsonValue(QJsonValue::Null);
}

// A day that was not judged keeps its energy and peak, but its share of the peers is null, because
// the ratio has no meaning then.
QJsonObject DayJson(const DayHealth& d) {
  return {{QStringLiteral("date"), d.day.toString(Qt::ISODate)},
          {QStringLiteral("energy_kwh"), RoundedKwh(d.kwh)},
          {QStringLiteral("peak_w"), RoundedTwo(d.peakW)},
          {QStringLiteral("peak_at"), d.peakAt.isValid()
                                          ? QJsonValue(d.peakAt.toString(QStringLiteral("HH:mm")))
                                          : QJsonValue(QJsonValue::Null)},
          {QStringLiteral("production_hours"), RoundedTwo(d.productionHours)},
          {QStringLiteral("judged"), d.judged},
          {QStringLiteral("to_peers"), d.judged ? Share(d.ratio) : QJsonValue(QJsonValue::Null)}};
}

}  // namespace

QJsonObject HealthJson(const PlantHealthSnapshot& health, const SystemSettings& words, int online) {
  // Worst first, as the window lists them; the ageing goes with its inverter.
  std::vector<InverterHealth> sorted = health.inverters;
  // Sorts a copy. The ageing list runs parallel to health.inverters in its original order, which
  // must stay as it is for the lookup below.
  SortWorstFirst(sorted);
  QJsonArray inverters;
  for (const InverterHealth& h : sorted) {
    QJsonArray days;
    for (const DayHealth& d : h.days) days.append(DayJson(d));
    QJsonObject one{{QStringLiteral("id"), h.id},
                    {QStringLiteral("class"), HealthClassName(h.cls)},
                    {QStringLiteral("class_text"), HealthClassText(words, h.cls)},
                    {QStringLiteral("reason"), HealthReasonText(words, h, health.rules)},
                    {QStringLiteral("group"),
                     h.peers.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(h.peers)},
                    {QStringLiteral("peers"), h.peerCount},
                    {QStringLiteral("judged_days"), h.judgedDays},
                    {QStringLiteral("to_peers"),
                     h.judgedDays > 0 ? Share(h.ratio) : QJsonValue(QJsonValue::Null)},
                    {QStringLiteral("days"), days}};
    // Finds the inverter's place before sorting. One that was second and now stands first still
    // takes ageing[1], not ageing[0].
    const auto at = std::find_if(health.inverters.begin(), health.inverters.end(),
                                 [&](const InverterHealth& x) { return x.id == h.id; });
    const size_t index = static_cast<size_t>(at - health.inverters.begin());
    // The ageing list may be shorter than the inverter list, or empty; the inverter then has no
    // `ageing` member at all.
    if (index < health.ageing.size()) {
      const InverterAgeing& a = health.ageing[index];
      one.insert(
          QStringLiteral("ageing"),
          QJsonObject{{QStringLiteral("month_kwh"), RoundedKwh(a.kwh)},
                      {QStringLiteral("month_peak_w"), RoundedTwo(a.peakW)},
                      {QStringLiteral("last_year_kwh"), Maybe(a.kwhLastYear, RoundedKwh)},
                      {QStringLiteral("last_year_peak_w"), Maybe(a.peakWLastYear, RoundedTwo)}});
    }
    inverters.append(one);
  }
  QJsonObject counts;
  // Each class gets its key even when its count is 0, so the page need not test for missing ones.
  for (const HealthClass c : {HealthClass::Ok, HealthClass::Low, HealthClass::Dead,
                              HealthClass::Intermittent, HealthClass::Unknown})
    counts.insert(HealthClassName(c), health.count(c));
  // Worth a look: every inverter that is not in line with its peers, as the window's tab says.
  const int toCheck =
      health.judged ? static_cast<int>(health.inverters.size()) - health.count(HealthClass::Ok) : 0;
  // Fills the two marks in the tab's text. With 10 inverters judged and 8 of them Ok, n% becomes
  // 2; before the first judgement it is 0, and `not_yet` carries the explanation.
  const QString title = TextTable::fill(LangText(words, Txt::HealthTab),
                                        {{QStringLiteral("o%"), QString::number(online)},
                                         {QStringLiteral("n%"), QString::number(toCheck)}});
  return {
      {QStringLiteral("judged"), health.judged},
      {QStringLiteral("title"), title},
      {QStringLiteral("not_yet"), health.judged ? QJsonValue(QJsonValue::Null)
                                                : QJsonValue(LangText(words, Txt::HealthNotYet))},
      {QStringLiteral("to_check"), toCheck},
      {QStringLiteral("at"), health.at.isValid() ? QJsonValue(health.at.toString(Qt::ISODate))
                                                 : QJsonValue(QJsonValue::Null)},
      {QStringLiteral("online"), online},
      {QStringLiteral("low"), health.low},
      {QStringLiteral("counts"), counts},
      {QStringLiteral("inverters"), inverters}};
}

}  // namespace qzm
