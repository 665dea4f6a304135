/*
 * Answers one GET at a time: Get picks a method by the path, the method checks its query
 * parameters, reads the shared state or a source that WebPlant hands out, and wraps the result as
 * a WebReply. Wrong parameters end in a 400 that names the parameter, unreadable history in a 503,
 * unknown paths in a 404. The live answers share Facts and totals, so the inverter list, the
 * single inverter and the metrics agree. Const methods fill the mutable caches without a lock, so
 * calls on one object must come one after another.
 */
#include "WebApi.h"
#include "WebHealth.h"

#include "WebJson.h"
#include "core/Conversions.h"
#include "core/EnergyTable.h"
#include "core/SharedState.h"
#include "core/TextTable.h"
#include "core/Texts.h"
#include "export/Biff8Workbook.h"
#include "export/CsvText.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

namespace qzm {

namespace {

// Both ends belong to the range of text numbers that texts() sends to the page.
constexpr int kFirstWebText = 1200;
constexpr int kLastWebText = 1299;

const QByteArray kJson = QByteArrayLiteral("application/json");

QByteArray Compact(const QJsonDocument& document) {
  return document.toJson(QJsonDocument::Compact);
}

// YYYY-MM-DD, YYYY-MM or YYYY exactly: Qt's parsers take more than that.
bool ParseDay(const QString& text, QDate* day) {
  static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
  if (!form.match(text).hasMatch()) return false;
  *day = QDate::fromString(text, Qt::ISODate);
  // The form alone lets 2023-02-30 through; fromString turns that into an invalid date, which is
  // refused here.
  return day->isValid() && day->year() >= kFirstListYear && day->year() <= kLastListYear;
}

bool ParseMonth(const QString& text, int* year, int* month) {
  static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{2})$"));
  const QRegularExpressionMatch m = form.match(text);
  if (!m.hasMatch()) return false;
  *year = m.captured(1).toInt();
  *month = m.captured(2).toInt();
  // The outputs are written before this check, so callers may use them only when the result is
  // true. 2024-13 has the right form and fails here on the month.
  return *year >= kFirstListYear && *year <= kLastListYear && *month >= 1 && *month <= 12;
}

// The energy list's period: YYYY-MM (days), YYYY (months) or "all" (years).
bool ParsePeriod(const QString& text, int* year, int* month) {
  // Zeros carry the choice on to the energy source and the sheet: "all" gives year 0 and month 0,
  // "2024" gives 2024 and 0, "2024-05" gives 2024 and 5, as long as the year lies within the
  // list's range.
  if (text == QLatin1String("all")) {
    *year = *month = 0;
    return true;
  }
  if (ParseMonth(text, year, month)) return true;
  static const QRegularExpression form(QStringLiteral("^\\d{4}$"));
  if (!form.match(text).hasMatch()) return false;
  *year = text.toInt();
  *month = 0;
  return *year >= kFirstListYear && *year <= kLastListYear;
}

struct Column {
  const char* name;
  Measurement kind;
};
// The values the `measure` parameter of the day history accepts. The error text in day() spells
// out the same names, so a new entry has to be added there too.
const Column kMeasures[] = {{"ac_power", Measurement::AcPower},
                            {"dc_voltage", Measurement::DcVoltage},
                            {"dc_current", Measurement::DcCurrent},
                            {"ac_voltage", Measurement::AcVoltage},
                            {"ac_current", Measurement::AcCurrent}};

QJsonValue CellValue(const SheetCell& cell) {
  switch (cell.kind) {
    case SheetCell::Number:
      return cell.number;
    case SheetCell::Text:
      return cell.text;
    case SheetCell::Empty:
      break;
  }
  // A default QJsonValue is null, which keeps an empty cell apart from a measured 0.
  return QJsonValue();
}

// The energy list's table as rows: the column keys of its second header row, one row per
// inverter and the total row; an empty cell is null.
QJsonObject SheetJson(const Sheet& sheet, const QString& period) {
  // The last column holds the subtotals and the last row the totals, so both are left out of the
  // loops and read separately. In a sheet of 10 columns `sub` is 9 and the values end at column 8.
  const int sub = sheet.columns() - 1;
  QJsonArray columns;
  for (int c = kEnergyFixedColumns; c < sub; ++c) {
    const SheetCell& key = sheet.at(kEnergyHeaderRows - 1, c);
    // A column with nothing in the last header row takes its key from the first one instead.
    columns.append(key.kind == SheetCell::Empty ? CellValue(sheet.at(0, c)) : CellValue(key));
  }
  QJsonArray rows;
  const int totalRow = sheet.rows() - 1;
  for (int r = kEnergyHeaderRows; r < totalRow; ++r) {
    QJsonArray values;
    for (int c = kEnergyFixedColumns; c < sub; ++c) values.append(CellValue(sheet.at(r, c)));
    // Column 1 of the fixed columns holds the inverter's ID.
    rows.append(QJsonObject{{QStringLiteral("id"), sheet.at(r, 1).text},
                            {QStringLiteral("energy_kwh"), values},
                            {QStringLiteral("subtotal_kwh"), CellValue(sheet.at(r, sub))}});
  }
  QJsonArray totals;
  for (int c = kEnergyFixedColumns; c < sub; ++c) totals.append(CellValue(sheet.at(totalRow, c)));
  return {{QStringLiteral("period"), period},
          {QStringLiteral("columns"), columns},
          {QStringLiteral("rows"), rows},
          {QStringLiteral("totals_kwh"), totals},
          {QStringLiteral("total_kwh"), CellValue(sheet.at(totalRow, sub))}};
}

}  // namespace

// The headers stay empty: type and body are enough for a JSON answer.
WebReply JsonReply(const QJsonObject& object, int status) {
  return {status, kJson, Compact(QJsonDocument(object)), {}};
}
WebReply JsonReply(const QJsonArray& array, int status) {
  return {status, kJson, Compact(QJsonDocument(array)), {}};
}
WebReply BadParameter(const QString& name, const QString& why) {
  return {400, kJson, ParameterError(name, why), {}};
}
WebReply NotFound() {
  return JsonReply(QJsonObject{{QStringLiteral("error"), QStringLiteral("not found")}}, 404);
}

// The state is kept by reference and must outlive this object; the plant's callbacks and the path
// are moved in.
WebApi::WebApi(const SharedState& state, WebPlant plant, QString chartJs)
    : state_(state), plant_(std::move(plant)), chartJsPath_(std::move(chartJs)) {}

// A callback that is not set is not called: the modem then counts as not answering, and the
// recording fields keep the defaults of PlantFacts.
PlantFacts WebApi::Facts() const {
  PlantFacts facts;
  facts.modemAnswering = plant_.modemAnswering && plant_.modemAnswering();
  if (plant_.recording) {
    const WebPlant::Recording r = plant_.recording();
    facts.recordingBehind = r.behind;
    facts.recordingWaiting = r.waiting;
  }
  // True from DayBegan until LastCycleEnd changes. Before the first DayBegan it is false, so a
  // program started in the middle of a day shows power at once.
  facts.dayWithoutCycle = dayBegan_ && state_.LastCycleEnd == cycleAtDayBegan_;
  return facts;
}

// Remembers the last cycle's end rather than a flag someone must clear: the next finished cycle
// changes LastCycleEnd, and the comparison in Facts ends the state by itself.
void WebApi::DayBegan() {
  dayBegan_ = true;
  cycleAtDayBegan_ = state_.LastCycleEnd;
}

QByteArray WebApi::PlantBody() const {
  return Compact(QJsonDocument(PlantJson(state_, Facts())));
}

// Paths are compared exactly and with their case; only the single inverter's path is a prefix. Its
// closing slash keeps it apart from the list at /api/inverters.
WebReply WebApi::Get(const QString& path, const QUrlQuery& query) {
  if (path == QLatin1String("/") || path == QLatin1String("/index.html"))
    return resource(QStringLiteral("index.html"), "text/html; charset=utf-8");
  if (path == QLatin1String("/app.js"))
    return resource(QStringLiteral("app.js"), "text/javascript; charset=utf-8");
  if (path == QLatin1String("/style.css"))
    return resource(QStringLiteral("style.css"), "text/css; charset=utf-8");
  if (path == QLatin1String("/chart.js")) return chartJs();
  if (path == QLatin1String("/api/plant")) return {200, kJson, PlantBody(), {}};
  if (path == QLatin1String("/api/inverters")) return inverters();
  static const QString kOne = QStringLiteral("/api/inverters/");
  if (path.startsWith(kOne)) return inverter(path.mid(kOne.size()));
  if (path == QLatin1String("/api/history/day")) return day(query);
  if (path == QLatin1String("/api/history/month")) return month(query);
  // An empty format asks for JSON; the two paths below return the same table as a download.
  if (path == QLatin1String("/api/energy")) return energy(query, {});
  if (path == QLatin1String("/api/energy.csv")) return energy(query, QStringLiteral("csv"));
  if (path == QLatin1String("/api/energy.xls")) return energy(query, QStringLiteral("xls"));
  if (path == QLatin1String("/api/texts")) return texts(query);
  if (path == QLatin1String("/api/health")) return health(query);
  if (path == QLatin1String("/metrics"))
    return {200,
            "text/plain; version=0.0.4; charset=utf-8",
            metrics_.Write(state_, Facts(), totals()),
            {}};
  return NotFound();
}

// `name` is one of the fixed names in Get, looked up among the resources built into the program.
// With no-cache a browser asks again before it reuses a page, so a newly installed program's pages
// are not hidden by old copies.
WebReply WebApi::resource(const QString& name, const QByteArray& type) const {
  QFile file(QStringLiteral(":/web/") + name);
  if (!file.open(QIODevice::ReadOnly)) return NotFound();
  return {200, type, file.readAll(), {{"Cache-Control", "no-cache"}}};
}

// Reads the file at the first request and keeps it in memory, so a file replaced later is served
// only after a restart. A failed or empty read is not kept: that request gets a 404 and the next
// one tries again. Browsers may keep the script for 86400 seconds, one day.
WebReply WebApi::chartJs() const {
  if (chartJs_.isEmpty()) {
    QFile file(chartJsPath_);
    if (file.open(QIODevice::ReadOnly)) chartJs_ = file.readAll();
  }
  if (chartJs_.isEmpty()) return NotFound();
  return {200, "text/javascript; charset=utf-8", chartJs_, {{"Cache-Control", "max-age=86400"}}};
}

// Adds two parts for each inverter: the recorded energy before LastSaveDate, which is fetched once
// per date and cached, and the running KwhDay. With 1200.5 kWh recorded and 3.25 kWh today the
// total is 1203.75. An empty result means the totals are not known, and callers must not read it
// as 0.
QHash<QString, double> WebApi::totals() const {
  const QDate day = state_.LastSaveDate;
  if (day.isValid() && pastDay_ != day && plant_.pastEnergy) {
    QHash<QString, double> kwh;
    // The cache changes only after a successful read. After a failure pastDay_ still differs from
    // `day`, so the result is empty and the next call asks again.
    if (plant_.pastEnergy(day, &kwh)) {
      pastKwh_ = kwh;
      pastDay_ = day;
    }
  }
  QHash<QString, double> all;
  if (pastDay_ != day || !day.isValid()) return all;  // not known just now
  // Slots count from 1. One without an ID is skipped, and an inverter with no recorded past starts
  // from 0.
  for (int n = 1; n <= state_.MaxInverterNum; ++n) {
    const InverterSlot& s = state_.slot(n);
    const QString id = s.InverterID.trimmed();
    if (!id.isEmpty()) all.insert(id, pastKwh_.value(id) + s.KwhDay);
  }
  return all;
}

WebReply WebApi::inverters() const {
  // Fetched once before the loop, so every inverter of the reply is built from the same totals.
  const QHash<QString, double> all = totals();
  const bool night = Facts().dayWithoutCycle;
  QJsonArray list;
  for (int n = 1; n <= state_.MaxInverterNum; ++n) {
    const InverterSlot& s = state_.slot(n);
    const QString id = s.InverterID.trimmed();
    if (id.isEmpty()) continue;
    // Looked up with constFind and not value(), which would turn an unknown total into 0;
    // InverterJson gives null for it.
    const auto total = all.constFind(id);
    list.append(InverterJson(
        s, total == all.constEnd() ? std::nullopt : std::optional<double>(*total), night));
  }
  return JsonReply(list);
}

// The ID is raised to upper case for both lookups, so a path in small letters finds the same
// inverter. A result outside 1 to MaxInverterNum means there is no such slot and becomes a 404.
WebReply WebApi::inverter(const QString& id) const {
  const int n = FindInverter(state_, id.toUpper());
  if (n < 1 || n > state_.MaxInverterNum) return NotFound();
  const QHash<QString, double> all = totals();
  const auto total = all.constFind(id.toUpper());
  return JsonReply(InverterJson(
      state_.slot(n), total == all.constEnd() ? std::nullopt : std::optional<double>(*total),
      Facts().dayWithoutCycle));
}

// Without an `id` parameter this succeeds and leaves `id` empty, which stands for the whole plant.
// A parameter that is present but blank is an error, so a mistyped request does not quietly return
// the plant's figures. `error` is set only when the result is false.
bool WebApi::listedId(const QUrlQuery& query, QString* id, WebReply* error) const {
  id->clear();
  if (!query.hasQueryItem(QStringLiteral("id"))) return true;
  const QString given = query.queryItemValue(QStringLiteral("id")).trimmed().toUpper();
  const int n = FindInverter(state_, given);
  if (given.isEmpty() || n < 1 || n > state_.MaxInverterNum) {
    *error = BadParameter(QStringLiteral("id"), QStringLiteral("not an inverter of the list"));
    return false;
  }
  *id = given;
  return true;
}

// Checks date, inverter and measure before it asks for the history, so a wrong request costs no
// read.
WebReply WebApi::day(const QUrlQuery& query) const {
  QDate date;
  if (!ParseDay(query.queryItemValue(QStringLiteral("date")), &date))
    return BadParameter(QStringLiteral("date"), QStringLiteral("not a day YYYY-MM-DD"));
  QString id;
  WebReply error;
  if (!listedId(query, &id, &error)) return error;
  Measurement column = Measurement::AcPower;
  // A missing measure and an empty one both mean ac_power.
  const QString measure = query.queryItemValue(QStringLiteral("measure")).isEmpty()
                              ? QStringLiteral("ac_power")
                              : query.queryItemValue(QStringLiteral("measure"));
  bool known = false;
  for (const Column& c : kMeasures)
    if (measure == QLatin1String(c.name)) {
      column = c.kind;
      known = true;
    }
  // The plant as a whole has only a power curve: voltages and currents need an inverter's ID.
  if (!known || (id.isEmpty() && column != Measurement::AcPower))
    return BadParameter(QStringLiteral("measure"),
                        QStringLiteral("one of ac_power, dc_voltage, dc_current, ac_voltage, "
                                       "ac_current (the plant: ac_power)"));
  HistorySource* history = plant_.history ? plant_.history() : nullptr;
  std::vector<TimedValue> rows;
  if (!history || history->ReadDay(date, id, column, &rows) != ReadOutcome::Ok)
    return JsonReply(QJsonObject{{QStringLiteral("error"), QStringLiteral("history not readable")}},
                     503);
  QJsonArray points;
  // Power comes with a second read for the energy, which DayPoints joins by time. If either read
  // fails the whole answer is a 503, not a curve without its energy.
  if (column == Measurement::AcPower) {
    std::vector<TimedValue> energy;
    if (history->ReadDayEnergy(date, id, &energy) != ReadOutcome::Ok)
      return JsonReply(
          QJsonObject{{QStringLiteral("error"), QStringLiteral("history not readable")}}, 503);
    points = DayPoints(rows, energy);
  } else {
    // The other measures have no energy beside them, so their points carry a plain `value` in
    // place of `power_w` and `energy_kwh`.
    for (const TimedValue& row : rows)
      points.append(
          QJsonObject{{QStringLiteral("time"), row.time.toString(QStringLiteral("HH:mm"))},
                      {QStringLiteral("value"), RoundTo(2, row.value)}});
  }
  return JsonReply(QJsonObject{{QStringLiteral("date"), date.toString(Qt::ISODate)},
                               {QStringLiteral("id"), id.isEmpty() ? QJsonValue() : id},
                               {QStringLiteral("measure"), measure},
                               {QStringLiteral("points"), points}});
}

WebReply WebApi::month(const QUrlQuery& query) const {
  int year = 0;
  int monthNumber = 0;
  if (!ParseMonth(query.queryItemValue(QStringLiteral("month")), &year, &monthNumber))
    return BadParameter(QStringLiteral("month"), QStringLiteral("not a month YYYY-MM"));
  QString id;
  WebReply error;
  if (!listedId(query, &id, &error)) return error;
  HistorySource* history = plant_.history ? plant_.history() : nullptr;
  std::vector<double> days;
  if (!history || history->ReadMonth(year, monthNumber, id, &days) != ReadOutcome::Ok)
    return JsonReply(QJsonObject{{QStringLiteral("error"), QStringLiteral("history not readable")}},
                     503);
  // The month is padded to two digits, so May comes back as 2024-05, the form the request used.
  return JsonReply(QJsonObject{{QStringLiteral("month"), QStringLiteral("%1-%2").arg(year).arg(
                                                             monthNumber, 2, 10, QLatin1Char('0'))},
                               {QStringLiteral("id"), id.isEmpty() ? QJsonValue() : id},
                               {QStringLiteral("days"), MonthDays(year, monthNumber, days)}});
}

// One sheet serves all three formats, so the JSON and both downloads show the same figures.
WebReply WebApi::energy(const QUrlQuery& query, const QString& format) const {
  const QString period = query.queryItemValue(QStringLiteral("period"));
  int year = 0;
  int monthNumber = 0;
  if (!ParsePeriod(period, &year, &monthNumber))
    return BadParameter(QStringLiteral("period"), QStringLiteral("not YYYY-MM, YYYY or all"));
  EnergySource* source = plant_.energy ? plant_.energy() : nullptr;
  EnergySums sums;
  QString why;
  // Taken once and given to both the source and the sheet; two calls around New Year could
  // otherwise disagree on the last year.
  const int lastYear = QDate::currentDate().year();
  if (!source || source->ReadEnergy(year, monthNumber, lastYear, &sums, &why) != EnergySource::Ok)
    return JsonReply(QJsonObject{{QStringLiteral("error"), QStringLiteral("history not readable")}},
                     503);
  const Sheet sheet = EnergySheet(year, monthNumber, lastYear, sums, EnergyTextsOf(state_));
  // The opening quote is closed by the suffix added below: period 2024-05 as csv gives
  // "energy-2024-05.csv".
  const QByteArray file = "attachment; filename=\"energy-" + period.toLatin1() + '.';
  if (format == QLatin1String("csv"))
    return {
        200, "text/csv; charset=utf-8", CsvText(sheet), {{"Content-Disposition", file + "csv\""}}};
  if (format == QLatin1String("xls")) {
    QByteArray bytes =
        Biff8Workbook(sheet, QStringLiteral("Sheet1"), kEnergyHeaderRows, kEnergyFixedColumns);
    // An empty result means the table does not fit the .xls format; the reply says so instead of
    // sending an empty file.
    if (bytes.isEmpty())
      return JsonReply(
          QJsonObject{{QStringLiteral("error"), QStringLiteral("too large for an .xls workbook")}},
          500);
    return {200, "application/vnd.ms-excel", bytes, {{"Content-Disposition", file + "xls\""}}};
  }
  return JsonReply(SheetJson(sheet, period));
}

// A wrong `lang` in the request is an error, while a wrong language in the settings falls back to
// English, since the one asking cannot correct it.
bool WebApi::language(const QUrlQuery& query, int* language, WebReply* error) const {
  // 1 English, 2 simplified, 3 traditional Chinese.
  *language = state_.iLanguage;
  if (query.hasQueryItem(QStringLiteral("lang"))) {
    bool ok = false;
    *language = query.queryItemValue(QStringLiteral("lang")).toInt(&ok);
    if (!ok || *language < 1 || *language > 3) {
      *error = BadParameter(QStringLiteral("lang"), QStringLiteral("1, 2 or 3"));
      return false;
    }
  }
  if (*language < 1 || *language > 3) *language = 1;
  return true;
}

WebReply WebApi::texts(const QUrlQuery& query) const {
  int language = 1;
  // `this->` is needed because the local variable hides the method of the same name.
  if (WebReply error; !this->language(query, &language, &error)) return error;
  QJsonObject words;
  // Numbers without a text are left out, so the page must expect gaps.
  for (int n = kFirstWebText; n <= kLastWebText; ++n) {
    const QString text = TextTable::text(n, language);
    if (!text.isEmpty()) words.insert(QString::number(n), text);
  }
  // Gives state0 to state3, read from consecutive numbers after StatusOn. StateWord takes its
  // English words from the same four numbers.
  for (int s = 0; s <= 3; ++s)
    words.insert(QStringLiteral("state") + QString::number(s),
                 TextTable::text(Txt::StatusOn + s, language).trimmed());
  words.insert(QStringLiteral("kwh"), TextTable::text(Txt::Kwh, language));
  return JsonReply(
      QJsonObject{{QStringLiteral("lang"), language}, {QStringLiteral("texts"), words}});
}

// With no snapshot at hand a default one is passed on, so the reply keeps its shape.
WebReply WebApi::health(const QUrlQuery& query) const {
  int language = 1;
  if (WebReply error; !this->language(query, &language, &error)) return error;
  const PlantHealthSnapshot* snapshot = plant_.health ? plant_.health() : nullptr;
  // A copy, so that the language asked for holds for this reply and the shared settings stay as
  // they are.
  SystemSettings words = state_;
  words.iLanguage = language;
  const int online = InvertersOnline(state_);
  return JsonReply(HealthJson(snapshot ? *snapshot : PlantHealthSnapshot{}, words, online));
}

}  // namespace qzm
