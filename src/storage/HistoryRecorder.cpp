#include "HistoryRecorder.h"

#include <QDir>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <optional>

#include "ClosedYearSums.h"
#include "DataModule.h"
#include "core/Clock.h"
#include "core/Conversions.h"
#include "core/SharedState.h"
#include "core/StationUi.h"
#include "core/TextTable.h"

namespace qzm {

namespace {

// The rows' time in the save lines.
QString SaveTimeText(const QDateTime& boundary) {
  return QStringLiteral(":[") + boundary.toString(QStringLiteral("yyyy-MM-dd hh:mm")) +
         QLatin1Char(']');
}

bool Prepare(QSqlQuery& q, const QString& sql, QString* error) {
  if (q.prepare(sql)) return true;
  if (error) *error = q.lastError().text();
  return false;
}

bool Exec(QSqlQuery& q, QString* error) {
  if (q.exec()) return true;
  if (error) *error = q.lastError().text();
  return false;
}

bool Exec(QSqlQuery& q, const QString& sql, QString* error) {
  if (q.exec(sql)) return true;
  if (error) *error = q.lastError().text();
  return false;
}

// Sum of the interval energies of the days [from, to). The year files keep the energy per
// day beside the history rows, so a whole year costs a few hundred rows instead of tens of
// millions. A file without that table is summed from its history through the date index
// (a range on MIDATE; EXTRACT(...) on the column would read every row of the year).
bool SumEnergy(QSqlDatabase& con, const QDate& from, const QDate& to, double* sum, QString* error) {
  QSqlQuery q(con);
  if (HasTable(con, QStringLiteral("DAYENERGY"))) {
    if (!Prepare(q,
                 QStringLiteral("SELECT SUM(MIPOWERKWH) AS MIPOWERKWH FROM DAYENERGY "
                                "WHERE MIDAY >= ? AND MIDAY < ?"),
                 error))
      return false;
    q.addBindValue(from);
    q.addBindValue(to);
  } else {
    if (!Prepare(q,
                 QStringLiteral("SELECT SUM(MIPOWERKWHFIVE) AS MIPOWERKWH FROM DETAILHISTORY "
                                "WHERE MIDATE >= ? AND MIDATE < ?"),
                 error))
      return false;
    q.addBindValue(QDateTime(from, QTime(0, 0)));
    q.addBindValue(QDateTime(to, QTime(0, 0)));
  }
  if (!Exec(q, error)) return false;
  const double value = q.next() ? q.value(0).toDouble() : 0.0;
  *sum = value > 0 ? RoundTo(4, value) : 0.0;
  return true;
}

}  // namespace

HistoryRecorder::HistoryRecorder(SharedState& state, Clock& clock, MessageUi& ui, TDM& dm)
    : state_(state), clock_(clock), ui_(ui), dm_(dm) {}

bool HistoryRecorder::SaveMStatus() {
  bool ok = dm_.ConnectSys(true);
  if (ok) {
    ok = InTransaction(
        dm_.SysCon, [this](QString* error) { return WriteStatusList(error); }, &LastError);
    dm_.ConnectSys(false);
  } else {
    LastError = dm_.LastError;
  }
  ui_.ProcessEvents();
  if (ok)
    ui_.AddStatusLog(state_.LangText(404), LogColour::Green);
  else
    ui_.AddStatusLog(state_.LangText(405) + QLatin1Char(' ') + LastError.simplified(),
                     LogColour::Red);
  return ok;
}

bool HistoryRecorder::ReadStoredTotals(StoredTotals* stored, QString* error) {
  QSqlQuery q(dm_.SysCon);
  q.setForwardOnly(true);
  if (!Exec(q,
            QStringLiteral("SELECT MIID, MIDATE, MIPOWERKWHDAY, MIPOWERKWHMONTH, "
                           "MIPOWERKWHYEAR, MIPOWERKWHALL FROM DETAILLIST"),
            error))
    return false;
  while (q.next()) {
    stored->days.insert(q.value(0).toString().trimmed(), {q.value(1), q.value(2)});
    if (stored->plant.isEmpty() && !q.isNull(5))
      stored->plant = {q.value(3), q.value(4), q.value(5)};
  }
  return true;
}

bool HistoryRecorder::WriteStatusList(QString* error) {
  // Totals that could not be loaded stand for nothing: the stored ones are written back, each
  // inverter's day energy with the time it belongs to.
  StoredTotals stored;
  if (!TotalsLoaded && !ReadStoredTotals(&stored, error)) return false;
  const QVariantList plant =
      stored.plant.isEmpty()
          ? QVariantList{state_.PlantKwhMonth, state_.PlantKwhYear, state_.PlantKwhAll}
          : stored.plant;
  const QDateTime now = clock_.now();
  const QDateTime stamp(now.date(),
                        QTime(now.time().hour(), now.time().minute(), now.time().second()));
  if (!ExecBound(dm_.SysCon, QStringLiteral("DELETE FROM DETAILLIST"), {}, error)) return false;
  QSqlQuery q(dm_.SysCon);
  if (!Prepare(q,
               QStringLiteral("INSERT INTO DETAILLIST(MIID,MIMODEL,MISTATUS,MIPATROL,"
                              "MIPOWERTRACK,MIDATE,MIPOWERKWHDAY,MIPOWERKWHMONTH,"
                              "MIPOWERKWHYEAR,MIPOWERKWHALL) VALUES(?,?,?,?,?,?,?,?,?,?)"),
               error))
    return false;
  bSaveMStatus = true;
  bool ok = true;
  for (int i = 1; ok && i <= state_.MaxInverterNum; ++i) {
    const InverterSlot& s = state_.slot(i);
    const auto kept = stored.days.constFind(s.InverterID.trimmed());
    q.addBindValue(s.InverterID);
    q.addBindValue(s.InverterModel);
    q.addBindValue(s.InverterStatus);
    q.addBindValue(s.PatrolFlag ? 1 : 0);
    q.addBindValue(s.PowerTrack);
    q.addBindValue(kept != stored.days.cend() ? kept->first : QVariant(stamp));
    q.addBindValue(kept != stored.days.cend() ? kept->second : QVariant(s.KwhDay));
    for (const QVariant& total : plant) q.addBindValue(total);
    ok = Exec(q, error);
    ui_.ProcessEvents();
  }
  bSaveMStatus = false;
  return ok;
}

bool HistoryRecorder::SaveHistoryData(const QDateTime& boundary) {
  return SaveRows(boundary, bSaveHistoryData, &InverterSlot::HistoryDue, 132,
                  [this](const QDateTime& stamp, const std::vector<int>& dueSlots, QString* error) {
                    return InsertHistoryRows(stamp, dueSlots, error);
                  });
}

bool HistoryRecorder::SaveTotalPower(const QDateTime& boundary) {
  return SaveRows(boundary, bSaveTotalPower, &InverterSlot::TotalDue, 136,
                  [this](const QDateTime& stamp, const std::vector<int>& dueSlots, QString* error) {
                    return InsertTotalRow(stamp, dueSlots, error);
                  });
}

bool HistoryRecorder::BeginBatch(int year) {
  if (batchYear_ != 0) return false;
  if (!SwitchYearFile(year) || !dm_.ConnectDetail(true)) {
    LastError = dm_.LastError;
    return false;
  }
  if (!dm_.DetailCon.transaction()) {
    LastError = dm_.DetailCon.lastError().text();
    return false;
  }
  batchYear_ = year;
  return true;
}

bool HistoryRecorder::EndBatch() {
  if (batchYear_ == 0) return false;
  batchYear_ = 0;
  if (dm_.DetailCon.commit()) return true;
  LastError = dm_.DetailCon.lastError().text();
  dm_.DetailCon.rollback();
  return false;
}

bool HistoryRecorder::SwitchYearFile(int year) {
  // A year file that could not be made earlier is tried again here.
  if (year == state_.CurDataYear && !dm_.DetailCon.databaseName().isEmpty()) return true;
  const QString path = dm_.OpenYearFile(year);
  // The year is taken over only with its file, so the next recording tries again instead of
  // writing the new year's rows into the old year's file.
  if (path.isEmpty()) return false;
  state_.CurDataYear = year;
  dm_.SetupDetailCon(path);
  dm_.ConnectDetail(true);
  return true;
}

void HistoryRecorder::RefreshStatistics(const QDate& day) {
  // Only the reads get slower without them: a failure here stops nothing.
  if (const QString failure = statistics_.TakeFailure(); !failure.isEmpty()) LastError = failure;
  if (day == statisticsDay_) return;
  // A refresh still running stands for this one: it started the same day or the day before.
  statistics_.Start(dm_.DetailCon);
  statisticsDay_ = day;
}

bool HistoryRecorder::SaveRows(const QDateTime& boundary, bool& busyFlag, bool InverterSlot::*due,
                               int successText, const Rows& rows) {
  // The due readings are taken now: whatever happens below, no later save writes them again
  // (a failed save loses its interval, it is not retried under another time).
  std::vector<int> dueSlots;
  for (int i = 1; i <= state_.MaxInverterNum; ++i) {
    InverterSlot& s = state_.slot(i);
    if (!(s.*due)) continue;
    s.*due = false;
    dueSlots.push_back(i);
  }
  if (dueSlots.empty()) return true;
  const int hour = boundary.time().hour();
  if (!state_.InOperatingHours(hour)) return true;
  busyFlag = true;

  const bool batched = batchYear_ != 0;
  if (batched && boundary.date().year() != batchYear_) {
    LastError = QStringLiteral("a batch of %1 cannot hold a save of %2")
                    .arg(batchYear_)
                    .arg(boundary.date().year());
    busyFlag = false;
    return false;
  }
  if (!SwitchYearFile(boundary.date().year())) {
    LastError = state_.LangText(131) + QLatin1Char(' ') +
                QDir::toNativeSeparators(dm_.YearFilePath(boundary.date().year())) +
                QStringLiteral(": ") + dm_.LastError.simplified();
    ui_.AddStatusLog(LastError, LogColour::Red);
    busyFlag = false;
    ui_.ProcessEvents();
    return false;
  }

  bool ok = dm_.ConnectDetail(true);
  if (!ok) LastError = dm_.LastError;
  if (ok && batched) {
    ok = rows(boundary, dueSlots, &LastError);
    if (!ok) {  // the whole batch goes: none of its saves is kept
      dm_.DetailCon.rollback();
      batchYear_ = 0;
    }
  } else if (ok) {
    ok = InTransaction(
        dm_.DetailCon, [&](QString* e) { return rows(boundary, dueSlots, e); }, &LastError);
  }
  // A connection the server dropped (a restart) is let go: the next save attaches afresh.
  if (!ok) dm_.DropIfLost(dm_.DetailCon, LastError);
  // After the rows, in the background: the day's first save costs what the others cost.
  if (ok && !batched) RefreshStatistics(boundary.date());
  ui_.ProcessEvents();
  if (ok)
    ui_.AddStatusLog(state_.LangText(successText) + SaveTimeText(boundary), LogColour::Green);
  else
    ui_.AddStatusLog(
        state_.LangText(133) + SaveTimeText(boundary) + QLatin1Char(' ') + LastError.simplified(),
        LogColour::Red);
  busyFlag = false;
  LastRecorded = boundary;
  return ok;
}

bool HistoryRecorder::InsertHistoryRows(const QDateTime& stamp, const std::vector<int>& dueSlots,
                                        QString* error) {
  QSqlQuery q(dm_.DetailCon);
  if (!Prepare(q,
               QStringLiteral("INSERT INTO DETAILHISTORY(MIID,MIMODEL,MIDATE,MISTATUS,"
                              "MIPOWERADC,MIPOWERVDC,MIPOWERAAC,MIPOWERVAC,MIPOWERFIVE,"
                              "MIPOWERKWHFIVE,MIPOWERKWHALL,MIPOWERTRACK,MIPOWERFIVESTR,"
                              "MITEMPERATURE) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
               error))
    return false;
  for (int i : dueSlots) {
    const InverterSlot& s = state_.slot(i);
    q.addBindValue(s.InverterID);
    q.addBindValue(s.InverterModel);
    q.addBindValue(stamp);
    q.addBindValue(s.InverterStatus);
    q.addBindValue(static_cast<double>(s.DcCurrent) / 10000.0);
    q.addBindValue(static_cast<double>(s.DcVoltage) / 10000.0);
    q.addBindValue(static_cast<double>(s.AcCurrent) / 10000.0);
    q.addBindValue(static_cast<double>(s.AcVoltage) / 10000.0);
    q.addBindValue(s.PowerFive);
    q.addBindValue(s.KwhFive);
    q.addBindValue(state_.PlantKwhAll);
    q.addBindValue(s.PowerTrack);
    q.addBindValue(s.PowerFiveStr);
    q.addBindValue(s.Temperature);
    if (!Exec(q, error)) return false;
    ui_.ProcessEvents();
  }
  return true;
}

bool HistoryRecorder::InsertTotalRow(const QDateTime& stamp, const std::vector<int>& dueSlots,
                                     QString* error) {
  // Running sums in fixed point x10000, rounded after each addition (ties to even).
  double power = 0;
  double energy = 0;
  for (int i : dueSlots) {
    power = static_cast<double>(NearestEven(power + state_.slot(i).PowerFive * 10000.0));
    energy = static_cast<double>(NearestEven(energy + state_.slot(i).KwhFive * 10000.0));
  }
  const double all = static_cast<double>(NearestEven(state_.PlantKwhAll * 10000.0));
  return ExecBound(dm_.DetailCon,
                   QStringLiteral("INSERT INTO TOTALPOWER(MIDATE,MIPOWERFIVE,MIPOWERKWHFIVE,"
                                  "MIPOWERKWHALL) VALUES(?,?,?,?)"),
                   {stamp, power / 10000.0, energy / 10000.0, all / 10000.0}, error);
}

bool HistoryRecorder::LoadEnergyTotals() {
  TotalsLoaded = false;
  state_.PlantKwhDay = state_.PlantKwhMonth = state_.PlantKwhYear = state_.PlantKwhAll = 0;
  ui_.ProcessEvents();
  const QDate today = clock_.today();
  bool ok = true;
  QString firstFailure;
  // A file that cannot be read is named with the engine's reason, in the log and once in a box.
  const auto failed = [&](const QSqlDatabase& con, const QString& error) {
    ok = false;
    LastError = error;
    const QString text =
        TextTable::fill(state_.LangText(1006),
                        {{QStringLiteral("f%"), QDir::toNativeSeparators(con.databaseName())},
                         {QStringLiteral("e%"), error.simplified()}});
    ui_.AddStatusLog(text, LogColour::Red);
    if (firstFailure.isEmpty()) firstFailure = text;
  };
  const auto report = [&] {
    if (!firstFailure.isEmpty()) ui_.ShowBox(state_.LangText(4), firstFailure, BoxIcon::Warning);
    return false;
  };
  // Without its file the current year was already reported when the file could not be made.
  const bool currentFile = !dm_.DetailCon.databaseName().isEmpty();
  double currentYearSum = 0;

  // Opening a closed year's file changes it on disk; the energy list's sums kept for it are
  // carried over, so the first years list after a start need not read every file again.
  std::optional<ClosedYearSums> keptSums;
  for (int year = kFirstHistoryYear; year <= today.year(); ++year) {
    QSqlDatabase* con = &dm_.DetailCon;
    QString path;
    std::optional<FileIdentity> closedFile;
    if (year != state_.CurDataYear) {
      // A year without a file has no energy.
      path = dm_.ExistingYearFile(year);
      if (path.isEmpty()) continue;
      dm_.SetupMonthCon(path);
      con = &dm_.MonthCon;
      if (year < today.year()) {
        if (!keptSums) keptSums.emplace(dm_);
        closedFile = IdentityOf(path);
      }
    } else if (!currentFile) {
      ok = false;
      continue;
    }
    double sum = 0;
    if (!dm_.Connect(*con, true)) {
      failed(*con, dm_.LastError);
    } else if (QString error;
               SumEnergy(*con, QDate(year, 1, 1), QDate(year + 1, 1, 1), &sum, &error)) {
      state_.PlantKwhAll += sum;
      if (year == state_.CurDataYear) currentYearSum = sum;
    } else {
      failed(*con, error);
    }
    if (con == &dm_.MonthCon) dm_.Connect(dm_.MonthCon, false);
    if (closedFile) keptSums->Reopened(year, path, *closedFile);
  }
  if (keptSums) keptSums->Store(nullptr);  // only time is lost without it

  if (!currentFile || !dm_.DetailCon.isOpen()) return report();
  RefreshStatistics(today);
  const int year = state_.CurDataYear;
  const QDate month(year, today.month(), 1);
  const QDate day(year, today.month(), today.day());
  // The year's sum was read with the all-time total; reading it again would cost a second
  // pass over the largest file.
  state_.PlantKwhYear = currentYearSum;
  double sum = 0;
  QString error;
  if (SumEnergy(dm_.DetailCon, month, month.addMonths(1), &sum, &error))
    state_.PlantKwhMonth = sum;
  else
    failed(dm_.DetailCon, error);
  if (SumEnergy(dm_.DetailCon, day, day.addDays(1), &sum, &error))
    state_.PlantKwhDay = sum;
  else
    failed(dm_.DetailCon, error);
  if (!ReadDayEnergies(day, &error)) failed(dm_.DetailCon, error);
  if (!ok) return report();
  TotalsLoaded = true;
  return true;
}

bool HistoryRecorder::ReadDayEnergies(const QDate& day, QString* error) {
  QSqlQuery q(dm_.DetailCon);
  q.setForwardOnly(true);
  if (HasTable(dm_.DetailCon, QStringLiteral("MIDAYENERGY"))) {
    if (!Prepare(q,
                 QStringLiteral("SELECT MIID, SUM(MIPOWERKWH) FROM MIDAYENERGY "
                                "WHERE MIDAY = ? GROUP BY MIID"),
                 error))
      return false;
    q.addBindValue(day);
  } else {
    if (!Prepare(q,
                 QStringLiteral("SELECT MIID, SUM(MIPOWERKWHFIVE) FROM DETAILHISTORY "
                                "WHERE MIDATE >= ? AND MIDATE < ? GROUP BY MIID"),
                 error))
      return false;
    q.addBindValue(QDateTime(day, QTime(0, 0)));
    q.addBindValue(QDateTime(day.addDays(1), QTime(0, 0)));
  }
  if (!Exec(q, error)) return false;
  QHash<QString, double> kwh;
  while (q.next()) kwh.insert(q.value(0).toString().trimmed(), q.value(1).toDouble());
  for (int i = 1; i <= state_.MaxInverterNum; ++i) {
    InverterSlot& s = state_.slot(i);
    const double value = kwh.value(s.InverterID.trimmed(), 0.0);
    s.KwhDay = value > 0 ? RoundTo(4, value) : 0.0;
  }
  return true;
}

}  // namespace qzm
