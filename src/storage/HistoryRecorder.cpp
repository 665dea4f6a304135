#include "HistoryRecorder.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

#include "ClosedYearSums.h"
#include "CycleWrite.h"
#include "DataModule.h"
#include "DatabaseLocation.h"
#include "PastEnergy.h"
#include "RecordJournal.h"
#include "StatusList.h"
#include "YearFileConversion.h"
#include "YearFileMaker.h"
#include "core/Clock.h"
#include "core/Conversions.h"
#include "core/SharedState.h"
#include "core/StationUi.h"
#include "core/TextTable.h"
#include "core/Texts.h"
#include "storage/InstallationPaths.h"

namespace qzm {

namespace {

// The rows' time in the save lines.
QString SaveTimeText(const QDateTime& boundary) {
  return QStringLiteral(":[") + boundary.toString(QStringLiteral("yyyy-MM-dd hh:mm")) +
         QLatin1Char(']');
}

// The writer's year files: found, or made whole (what a cut-off making left is made again).
bool MakeYearFile(const Installation& install, int year, bool make, QString* path, QString* error,
                  QString* note) {
  if (!make) {
    *path = YearFilePath(install, year);
    return DatabaseExists(*path, LoginOf(install));
  }
  return EnsureYearFile(install, year, path, error, note);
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

// Sum of the interval energies of the days [from, to). The year files keep the energy per
// day beside the history rows, so a whole year costs a few hundred rows instead of tens of
// millions. A file without that table is summed from its history through the date index
// (a range on MIDATE; EXTRACT(...) on the column would read every row of the year).
bool SumEnergy(QSqlDatabase& con, const QDate& from, const QDate& to, double* sum, QString* error) {
  QSqlQuery q(con);
  if (HasPerDayTable(con, QStringLiteral("DAYENERGY"))) {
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

// Each inverter's energy of `day` from its history rows.
bool ReadDayEnergies(QSqlDatabase& con, SharedState& state, const QDate& day, QString* error) {
  QSqlQuery q(con);
  q.setForwardOnly(true);
  if (HasPerDayTable(con, QStringLiteral("MIDAYENERGY"))) {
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
  for (int i = 1; i <= state.MaxInverterNum; ++i) {
    InverterSlot& s = state.slot(i);
    const double value = kwh.value(s.InverterID.trimmed(), 0.0);
    s.KwhDay = value > 0 ? RoundTo(4, value) : 0.0;
  }
  return true;
}

}  // namespace

HistoryRecorder::HistoryRecorder(SharedState& state, Clock& clock, MessageUi& ui, TDM& dm,
                                 WriterPauses pauses)
    : state_(state),
      clock_(clock),
      ui_(ui),
      dm_(dm),
      writer_(
          dm.installation(), dm.installation().JournalFileName,
          [install = dm.installation()](int year, bool make, QString* path, QString* error,
                                        QString* note) {
            return MakeYearFile(install, year, make, path, error, note);
          },
          pauses) {
  connect(&writer_, &RecordWriter::happened, this, &HistoryRecorder::OnWriterEvent);
}

// What a test or a tool leaves unwritten stays in the journal for the next run.
HistoryRecorder::~HistoryRecorder() {
  writer_.Stop(5000);
}

void HistoryRecorder::EnsureStarted() {
  if (writer_.Started() || dm_.installation().Viewer) return;
  writer_.Start(clock_.today());
}

bool HistoryRecorder::SaveMStatus() {
  if (dm_.installation().Viewer) return false;  // a viewer writes nothing
  EnsureStarted();
  writer_.SubmitStatusList(TakeStatusList(state_, clock_.now(), TotalsLoaded));
  return true;
}

void HistoryRecorder::SaveCycle(const QDateTime& boundary) {
  std::optional<CycleRecord> record = TakeCycleRecord(state_, boundary);
  if (!record || dm_.installation().Viewer) return;
  // The window's reads of the current year follow the recording into a new year's file
  // (the writer makes it; until then a read finds no file and shows nothing). Polling never
  // waits for the old file's connection to let go.
  if (const int year = boundary.date().year(); year != state_.CurDataYear) {
    state_.CurDataYear = year;
    dm_.FollowDetailCon(dm_.YearFilePath(year));
  }
  EnsureStarted();
  writer_.Submit(*record);
  LastRecorded = boundary;
  if (onStateChanged) onStateChanged();
}

int HistoryRecorder::Finish(int timeoutMs) {
  writer_.Stop(timeoutMs);
  return writer_.State().waiting;
}

bool HistoryRecorder::Discard() {
  return writer_.Discard(30000);
}

void HistoryRecorder::OnWriterEvent(const WriterEvent& e) {
  switch (e.kind) {
    case WriterEvent::Committed:
      // The history rows and the plant's row went in together. A record that was already
      // there (left in the journal by a cut) says nothing.
      if (e.rows > 0) {
        for (int text : {Txt::DetailSaved, Txt::TotalsSaved})
          ui_.AddStatusLog(LangText(state_, text) + SaveTimeText(e.stamp), LogColour::Green);
        if (onCycleSaved) onCycleSaved(e.stamp);
      }
      break;
    case WriterEvent::WriteFailed: {
      LastError = e.database.isEmpty()
                      ? e.text.simplified()
                      : DescribeOpenError(state_, dm_.installation(), e.database, e.text);
      const QString retry =
          TextTable::fill(LangText(state_, Txt::NextTry),
                          {{QStringLiteral("s%"), QString::number(e.pauseMs / 1000.0)}});
      ui_.AddStatusLog(LangText(state_, Txt::DetailSaveFailed) + SaveTimeText(e.stamp) +
                           QLatin1Char(' ') + LastError + QStringLiteral(" (") + retry +
                           QLatin1Char(')'),
                       LogColour::Red);
      break;
    }
    case WriterEvent::Refused:
      LastError = e.text.simplified();
      ui_.AddStatusLog(
          LangText(state_, Txt::DetailSaveFailed) + SaveTimeText(e.stamp) + QLatin1Char(' ') +
              LastError + QLatin1Char(' ') +
              TextTable::fill(LangText(state_, Txt::CycleKeptInJournal),
                              {{QStringLiteral("f%"), QDir::toNativeSeparators(e.database)}}),
          LogColour::Red);
      break;
    case WriterEvent::StatusListSaved:
      ui_.AddStatusLog(LangText(state_, Txt::ListSaved), LogColour::Green);
      break;
    case WriterEvent::StatusListFailed:
      LastError = e.text.simplified();
      ui_.AddStatusLog(LangText(state_, Txt::ListSaveFailed) + QLatin1Char(' ') + LastError,
                       LogColour::Red);
      break;
    case WriterEvent::JournalFailed:
      if (e.text.isEmpty())
        ui_.AddStatusLog(LangText(state_, Txt::JournalWritable), LogColour::Green);
      else
        ui_.AddStatusLog(TextTable::fill(LangText(state_, Txt::JournalUnwritable),
                                         {{QStringLiteral("e%"), e.text.simplified()}}),
                         LogColour::Red);
      break;
    case WriterEvent::Note:
      ui_.AddStatusLog(e.text.simplified());
      break;
  }
  if (onStateChanged) onStateChanged();
}

bool HistoryRecorder::PastInverterEnergy(const QDate& day, QHash<QString, double>* kwh,
                                         QString* error) {
  // A record committed between the two reads would count in both or in neither.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const quint64 commits = writer_.Commits();
    const std::vector<CycleRecord> waiting = writer_.Waiting();
    QHash<QString, double> recorded;
    if (!ReadPastInverterEnergy(dm_, state_, day, &recorded, error)) return false;
    if (writer_.Commits() != commits) continue;
    for (const CycleRecord& record : waiting) {
      if (record.stamp.date() >= day) continue;
      for (const HistoryRow& row : record.rows) recorded[row.InverterID.trimmed()] += row.KwhFive;
    }
    *kwh = recorded;
    return true;
  }
  if (error) *error = QStringLiteral("the history changed while it was read");
  return false;
}

void HistoryRecorder::AddJournaledEnergy(const QDate& today) {
  if (dm_.installation().Viewer || writer_.Started()) return;
  std::vector<JournalEntry> entries;
  qint64 dropped = 0;
  QString error;
  const QString journal = QDir::toNativeSeparators(dm_.installation().JournalFileName);
  if (!writer_.ReadJournal(&entries, &dropped, &error)) {
    ui_.AddStatusLog(TextTable::fill(LangText(state_, Txt::JournalUnwritable),
                                     {{QStringLiteral("e%"),
                                       journal + QStringLiteral(": ") + error.simplified()}}),
                     LogColour::Red);
    return;
  }
  if (dropped > 0)
    ui_.AddStatusLog(TextTable::fill(LangText(state_, Txt::JournalCutEntry),
                                     {{QStringLiteral("s%"), journal},
                                      {QStringLiteral("d%"), QString::number(dropped)}}),
                     LogColour::Red);
  if (entries.empty()) return;

  for (const JournalEntry& entry : entries) {
    const CycleRecord& record = entry.record;
    const int year = record.stamp.date().year();
    std::vector<const HistoryRow*> rows;
    QSqlDatabase* con = nullptr;
    if (year == state_.CurDataYear && dm_.DetailCon.isOpen()) {
      con = &dm_.DetailCon;
    } else if (const QString path = dm_.ExistingYearFile(year); !path.isEmpty()) {
      dm_.SetupMonthCon(path);
      if (dm_.Connect(dm_.MonthCon, true)) con = &dm_.MonthCon;
    }
    // A year without a readable file holds none of the record.
    if (!con || !UnrecordedRows(*con, record, &rows, &error))
      for (const HistoryRow& row : record.rows) rows.push_back(&row);
    if (con == &dm_.MonthCon) dm_.Connect(dm_.MonthCon, false);

    const QDate day = record.stamp.date();
    for (const HistoryRow* row : rows) {
      state_.PlantKwhAll += row->KwhFive;
      if (day.year() != today.year()) continue;
      state_.PlantKwhYear += row->KwhFive;
      if (day.month() != today.month()) continue;
      state_.PlantKwhMonth += row->KwhFive;
      if (day != today) continue;
      state_.PlantKwhDay += row->KwhFive;
      if (const int slot = FindInverter(state_, row->InverterID); slot > 0)
        state_.slot(slot).KwhDay += row->KwhFive;
    }
  }
  ui_.AddStatusLog(TextTable::fill(
      LangText(state_, Txt::JournalPending),
      {{QStringLiteral("c%"), QString::number(entries.size())},
       {QStringLiteral("d%"),
        entries.front().record.stamp.toString(QStringLiteral("yyyy-MM-dd hh:mm"))}}));
}

bool HistoryRecorder::LoadEnergyTotals() {
  TotalsLoaded = false;
  state_.PlantKwhDay = state_.PlantKwhMonth = state_.PlantKwhYear = state_.PlantKwhAll = 0;
  const QDate today = clock_.today();
  bool ok = true;
  TotalsFailure.clear();
  // A file that cannot be read is named with the engine's reason in the log; the first one is
  // kept for the operator to be told once more.
  const auto failed = [&](const QSqlDatabase& con, const QString& error) {
    ok = false;
    LastError = error;
    const QString text =
        TextTable::fill(LangText(state_, Txt::HistoryUnreadable),
                        {{QStringLiteral("f%"), QDir::toNativeSeparators(con.databaseName())},
                         {QStringLiteral("e%"), error.simplified()}});
    ui_.AddStatusLog(text, LogColour::Red);
    if (TotalsFailure.isEmpty()) TotalsFailure = text;
  };
  // The journal's records are written first, whatever the totals came to.
  const auto finish = [&] {
    AddJournaledEnergy(today);
    EnsureStarted();
    TotalsLoaded = ok;
    return ok;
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

  if (!currentFile || !dm_.DetailCon.isOpen()) {
    ok = false;
    return finish();
  }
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
  if (!ReadDayEnergies(dm_.DetailCon, state_, day, &error)) failed(dm_.DetailCon, error);
  return finish();
}

}  // namespace qzm
