#include "InverterHourReads.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <map>

namespace qzm {

namespace {

// The hour's peak time is the first row reaching the hour's highest power, found by a window
// over the same partition. A failed read leaves its row without the reading's data, power
// or energy; a row with power holds a reading, whatever recorded it.
const char* const kHoursSql =
    "SELECT MIID, D, H, SUM(K), MAX(P), MIN(CASE WHEN P = PMAX THEN MIDATE END), COUNT(*), "
    "SUM(CASE WHEN P > 0 THEN 1 ELSE 0 END), "
    "SUM(CASE WHEN S = '' AND P = 0 AND K = 0 THEN 1 ELSE 0 END) "
    "FROM (SELECT MIID, CAST(MIDATE AS DATE) D, EXTRACT(HOUR FROM MIDATE) H, MIDATE, "
    "COALESCE(MIPOWERFIVE, 0) P, COALESCE(MIPOWERKWHFIVE, 0) K, COALESCE(MIPOWERFIVESTR, '') S, "
    "MAX(COALESCE(MIPOWERFIVE, 0)) OVER (PARTITION BY MIID, CAST(MIDATE AS DATE), "
    "EXTRACT(HOUR FROM MIDATE)) PMAX "
    "FROM DETAILHISTORY WHERE MIDATE >= ? AND MIDATE < ? AND MIID IS NOT NULL) "
    "GROUP BY MIID, D, H";

bool Failed(const QSqlQuery& q, QString* error) {
  if (error) *error = q.lastError().text();
  return false;
}

}  // namespace

bool ReadInverterHours(QSqlDatabase& con, const QDateTime& from, const QDateTime& to,
                       std::vector<InverterHourRow>* rows, std::set<QDateTime>* stamps,
                       QString* error) {
  QSqlQuery q(con);
  q.setForwardOnly(true);
  if (!q.prepare(QString::fromLatin1(kHoursSql))) return Failed(q, error);
  q.addBindValue(from);
  q.addBindValue(to);
  if (!q.exec()) return Failed(q, error);
  while (q.next()) {
    InverterHourRow r;
    r.id = q.value(0).toString().trimmed();
    r.day = q.value(1).toDate();
    r.hour = q.value(2).toInt();
    r.stats.kwh = q.value(3).toDouble();
    r.stats.peakW = q.value(4).toDouble();
    r.stats.peakAt = r.stats.peakW > 0 ? q.value(5).toDateTime().time() : QTime();
    r.stats.rows = q.value(6).toInt();
    r.stats.producing = q.value(7).toInt();
    r.stats.failed = q.value(8).toInt();
    rows->push_back(r);
  }
  QSqlQuery s(con);
  s.setForwardOnly(true);
  if (!s.prepare(QStringLiteral(
          "SELECT DISTINCT MIDATE FROM DETAILHISTORY WHERE MIDATE >= ? AND MIDATE < ?")))
    return Failed(s, error);
  s.addBindValue(from);
  s.addBindValue(to);
  if (!s.exec()) return Failed(s, error);
  while (s.next()) stamps->insert(s.value(0).toDateTime());
  return true;
}

bool ReadInverterPeriods(QSqlDatabase& con, const QDateTime& from, const QDateTime& to,
                         QHash<QString, InverterPeriod>* periods, QString* error) {
  QSqlQuery q(con);
  q.setForwardOnly(true);
  if (!q.prepare(QStringLiteral("SELECT MIID, SUM(MIPOWERKWHFIVE), MAX(MIPOWERFIVE) FROM "
                                "DETAILHISTORY WHERE MIDATE >= ? AND MIDATE < ? AND MIID IS NOT "
                                "NULL GROUP BY MIID")))
    return Failed(q, error);
  q.addBindValue(from);
  q.addBindValue(to);
  if (!q.exec()) return Failed(q, error);
  while (q.next())
    periods->insert(q.value(0).toString().trimmed(),
                    {q.value(1).toDouble(), q.value(2).toDouble()});
  return true;
}

InverterHourReader::InverterHourReader(Done done)
    : done_(std::move(done)), thread_([this] { Run(); }) {}

InverterHourReader::~InverterHourReader() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    queue_.clear();
  }
  cancel_.Cancel();
  wake_.notify_all();
  thread_.join();
}

void InverterHourReader::Read(InverterHourRequest request) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(request));
  }
  ++asked_;
  wake_.notify_all();
}

bool InverterHourReader::Flush(int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (answered_ < asked_) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

void InverterHourReader::Deliver() {
  for (;;) {
    InverterHourResult result;
    {
      std::lock_guard lock(mutex_);
      if (results_.empty()) return;
      result = std::move(results_.front());
      results_.pop_front();
    }
    ++answered_;
    done_(result);
  }
}

void InverterHourReader::Run() {
  static std::atomic<int> readers{0};
  const QString prefix = QStringLiteral("InverterHours%1_").arg(readers++);
  // One attachment per file, kept while the reader lives: attaching costs more than a
  // cycle's read.
  // The handles are kept too: each look-up by name would take the process-wide list of
  // connections that the owner's thread uses as well.
  std::map<QString, std::pair<QString, QSqlDatabase>> names;
  const auto attached = [&](const ConnectionSettings& file) -> QSqlDatabase& {
    auto& [name, con] = names[file.file];
    if (name.isEmpty()) {
      name = prefix + QString::number(names.size());
      con = QSqlDatabase::addDatabase(file.driver, name);
      con.setDatabaseName(file.file);
      con.setUserName(file.user);
      con.setPassword(file.password);
      con.setConnectOptions(file.options);
      con.setPort(file.port);
    }
    return con;
  };
  for (;;) {
    InverterHourRequest request;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (stop_) break;
      request = std::move(queue_.front());
      queue_.pop_front();
    }
    InverterHourResult result;
    result.tag = request.tag;
    result.from = request.from;
    result.to = request.to;
    for (const ConnectionSettings& file : request.files) {
      QSqlDatabase& con = attached(file);
      if (!con.isOpen() && !con.open()) {
        result.error = con.lastError().text();
        break;
      }
      // One snapshot for the sums and the stamps they came from.
      if (!con.transaction()) {
        result.error = con.lastError().text();
        con.close();  // attached again at the next request
        break;
      }
      // Attached first: a cut asked for after this check reaches the running statement.
      cancel_.Attach(con);
      const bool ok =
          !cancel_.Cancelled() && ReadInverterHours(con, request.from, request.to, &result.rows,
                                                    &result.stamps, &result.error);
      cancel_.Detach();
      con.rollback();
      if (!ok) {
        con.close();
        break;
      }
    }
    for (const PeriodRequest& period : request.periods) {
      result.periods.emplace_back();
      if (!result.error.isEmpty()) break;
      if (period.file.file.isEmpty()) continue;
      QSqlDatabase& con = attached(period.file);
      if (!con.isOpen() && !con.open()) continue;  // that year has no history to compare with
      QString error;
      cancel_.Attach(con);
      const bool ok = !cancel_.Cancelled() && ReadInverterPeriods(con, period.from, period.to,
                                                                  &result.periods.back(), &error);
      cancel_.Detach();
      if (!ok) {
        result.periods.back().clear();
        con.close();
      }
    }
    // Handed over under the lock and only announced through the event loop, so the owner's
    // thread takes the result under the same lock.
    {
      std::lock_guard lock(mutex_);
      results_.push_back(std::move(result));
    }
    QMetaObject::invokeMethod(this, "Deliver", Qt::QueuedConnection);
  }
  for (auto& [file, named] : names) {
    named.second.close();
    named.second = QSqlDatabase();
    QSqlDatabase::removeDatabase(named.first);
  }
}

}  // namespace qzm
