#pragma once
// Each inverter's history by day and hour, summed by the year file itself: energy, peak power
// and when it was reached, the cycles recorded, those with power and those whose read failed
// (a row without the reading's data). The plant's health reads a week of it at start and one
// cycle's rows after each save, on a thread of its own with an attachment of its own, so the
// event loop never waits for it.

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "core/health/InverterDay.h"
#include "storage/DataModule.h"
#include "storage/YearFileConversion.h"

namespace qzm {

struct InverterHourRow {
  QString id;  // trimmed
  QDate day;
  int hour = 0;
  HourStats stats;
};

// The rows of [from, to) summed per inverter, day and hour, and the distinct cycle stamps
// they came from (read in the same snapshot). The values are bound.
bool ReadInverterHours(QSqlDatabase& con, const QDateTime& from, const QDateTime& to,
                       std::vector<InverterHourRow>* rows, std::set<QDateTime>* stamps,
                       QString* error);

// Each inverter's energy and highest power over [from, to).
struct InverterPeriod {
  double kwh = 0;
  double peakW = 0;
};
bool ReadInverterPeriods(QSqlDatabase& con, const QDateTime& from, const QDateTime& to,
                         QHash<QString, InverterPeriod>* periods, QString* error);

struct PeriodRequest {
  ConnectionSettings file;  // none: nothing is read
  QDateTime from, to;
};

struct InverterHourRequest {
  int tag = 0;                            // handed back with the result
  std::vector<ConnectionSettings> files;  // each read in turn (a range across New Year)
  QDateTime from, to;
  // Read after the hours, each on its own (a period of another year's file).
  std::vector<PeriodRequest> periods;
};

struct InverterHourResult {
  int tag = 0;
  QDateTime from, to;
  std::vector<InverterHourRow> rows;
  std::set<QDateTime> stamps;
  // As asked for; empty for a file that could not be read.
  std::vector<QHash<QString, InverterPeriod>> periods;
  QString error;
};

class InverterHourReader : public QObject {
  Q_OBJECT

 public:
  // Called in the owner's thread for each request, in order.
  using Done = std::function<void(const InverterHourResult&)>;
  explicit InverterHourReader(Done done);
  // Cuts a read under way, inside its statement, and waits for the thread.
  ~InverterHourReader() override;

  void Read(InverterHourRequest request);
  // Waits until every request so far has been answered in the owner's thread (tests, tools).
  bool Flush(int timeoutMs);

 private slots:
  // The results the thread has handed over, in order.
  void Deliver();

 private:
  void Run();

  Done done_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<InverterHourRequest> queue_;
  std::deque<InverterHourResult> results_;
  bool stop_ = false;
  int asked_ = 0, answered_ = 0;
  // Cuts a read under way when the reader goes (a week of 999 inverters takes seconds).
  ConversionCancel cancel_;
  std::thread thread_;
};

}  // namespace qzm
