#pragma once
// What each path of the web page answers, without the sockets: the pages, the JSON API, the
// energy list's downloads and the metrics. Read-only: nothing here reaches the plant.

#include "WebMetrics.h"
#include "WebPlant.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrlQuery>

namespace qzm {

class SharedState;

// Where Debian installs Chart.js (libjs-chart.js): served from there, never from the internet.
constexpr const char* kInstalledChartJs = "/usr/share/javascript/chart.js/chart.min.js";

struct WebReply {
  int status = 200;
  QByteArray type;  // Content-Type
  QByteArray body;
  QList<QPair<QByteArray, QByteArray>> headers;  // beside type and length
};

class WebApi {
 public:
  // chartJs: the installed Chart.js the pages draw with (served from that file).
  WebApi(const SharedState& state, WebPlant plant, QString chartJs);

  WebReply Get(const QString& path, const QUrlQuery& query);

  PlantFacts Facts() const;
  // Local midnight passed: no power is shown until the day's first cycle.
  void DayBegan();
  QByteArray PlantBody() const;

 private:
  WebReply inverters() const;
  WebReply inverter(const QString& id) const;
  WebReply day(const QUrlQuery& query) const;
  WebReply month(const QUrlQuery& query) const;
  WebReply energy(const QUrlQuery& query, const QString& format) const;
  WebReply texts(const QUrlQuery& query) const;
  WebReply health(const QUrlQuery& query) const;
  // The page's language: the installation's unless `lang` asks for another.
  bool language(const QUrlQuery& query, int* language, WebReply* error) const;
  WebReply resource(const QString& name, const QByteArray& type) const;
  WebReply chartJs() const;
  // The lifetime energy of every inverter: the recorded days before today and today's.
  QHash<QString, double> totals() const;
  // The inverter ID of the `id` parameter (any case), or an error reply.
  bool listedId(const QUrlQuery& query, QString* id, WebReply* error) const;

  const SharedState& state_;
  WebPlant plant_;
  QString chartJsPath_;
  mutable QByteArray chartJs_;
  mutable QDate pastDay_;
  mutable QHash<QString, double> pastKwh_;
  MetricsText metrics_;
  bool dayBegan_ = false;
  QDateTime cycleAtDayBegan_;  // the last cycle when the day began
};

WebReply JsonReply(const QJsonObject& object, int status = 200);
WebReply JsonReply(const QJsonArray& array, int status = 200);
WebReply BadParameter(const QString& name, const QString& why);
WebReply NotFound();

}  // namespace qzm
