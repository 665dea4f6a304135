/*
 * Brings one year file to the current layout over a connection of its own: it builds missing
 * indexes, then fills the per-day tables by summing the history while other threads may still
 * write to it. ConvertYearFile opens the connection and hands it to Convert, which runs the steps
 * in order and asks after each whether to go on. The table CONVERSIONDAYS holds the sums and also
 * marks an unfinished run, so it is made before the work and dropped after it. The write gate and
 * the count of emptied histories are shared by the whole process.
 */
#include "YearFileConversion.h"

#include <ibase.h>

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <chrono>
#include <thread>
#include <vector>

#include "YearFileIndexes.h"
#include "YearFileSchema.h"

namespace qzm {

namespace {

const QString kSums = QStringLiteral("CONVERSIONDAYS");

// Counts for the process, not for one file: emptying any file's history also ends a conversion of
// another that is between its snapshot and its additions.
std::atomic<int> historyEmptied{0};

struct PerDay {
  QString table, trigger;
};
const std::vector<PerDay>& PerDayTables() {
  static const std::vector<PerDay> tables = {
      {QStringLiteral("DAYENERGY"), QStringLiteral("DETAILHISTORY_DAYENERGY")},
      {QStringLiteral("MIDAYENERGY"), QStringLiteral("DETAILHISTORY_MIDAYENERGY")},
      {QStringLiteral("MIMONTHENERGY"), QStringLiteral("DETAILHISTORY_MIMONTHENERGY")},
  };
  return tables;
}

// The schema's statement that makes the table or trigger `name`: the conversion makes them
// exactly as a new file has them.
QString SchemaStatement(const QString& kind, const QString& name) {
  // The name must follow the kind directly and end at a word boundary, so DAYENERGY finds neither
  // MIDAYENERGY nor a longer name such as DAYENERGY_X. Without a match the result is empty, which
  // Make turns into an error.
  const QRegularExpression made(
      QStringLiteral("CREATE\\s+%1\\s+%2\\b").arg(kind, QRegularExpression::escape(name)));
  for (const QString& statement : YearFileStatements())
    if (made.match(statement).hasMatch()) return statement;
  return {};
}

// A change of the file's catalogue, tried again while it meets another attachment's change
// of the same records (the writer's index statistics, a reader's use of a table).
bool ExecDdl(QSqlDatabase& con, const QString& sql, QString* error) {
  // One try and up to 50 more, 100 ms apart, so a lasting conflict fails after about five seconds
  // of sleeping. The engine's message text decides what counts as a conflict; other errors return
  // at once. `error` must not be null.
  for (int attempt = 0;; ++attempt) {
    if (ExecBound(con, sql, {}, error)) return true;
    const bool busy = error->contains(QLatin1String("concurrent"), Qt::CaseInsensitive) ||
                      error->contains(QLatin1String("deadlock"), Qt::CaseInsensitive) ||
                      error->contains(QLatin1String("in use"), Qt::CaseInsensitive);
    if (!busy || attempt == 50) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

bool HasTrigger(QSqlDatabase& con, const QString& name) {
  QSqlQuery q(con);
  q.prepare(QStringLiteral("SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ?"));
  q.addBindValue(name);
  return q.exec() && q.next();
}

bool Make(QSqlDatabase& con, const QString& kind, const QString& name, QString* error) {
  const QString sql = SchemaStatement(kind, name);
  if (sql.isEmpty()) {
    *error = QStringLiteral("the year-file schema has no ") + name;
    return false;
  }
  return ExecDdl(con, sql, error);
}

// What an earlier conversion that was cut left, and per-day tables that are not whole, go:
// the conversion makes them all afresh from the history.
bool StartOver(QSqlDatabase& con, QString* error) {
  {
    std::lock_guard writing(YearFileWriteGate());
    // Triggers go before their tables, because Firebird refuses to drop a table that a trigger
    // still depends on.
    for (const PerDay& t : PerDayTables())
      if (HasTrigger(con, t.trigger) &&
          !ExecDdl(con, QStringLiteral("DROP TRIGGER ") + QuotedName(t.trigger), error))
        return false;
  }
  for (const PerDay& t : PerDayTables())
    if (HasTable(con, t.table) &&
        !ExecDdl(con, QStringLiteral("DROP TABLE ") + QuotedName(t.table), error))
      return false;
  // Dropped after the per-day tables: a cut between this drop and the CREATE below leaves those
  // tables missing, which still marks the file as unconverted.
  if (HasTable(con, kSums) && !ExecDdl(con, QStringLiteral("DROP TABLE CONVERSIONDAYS"), error))
    return false;
  return ExecBound(con,
                   QStringLiteral("CREATE TABLE CONVERSIONDAYS (MIDAY DATE NOT NULL, MIID "
                                  "VARCHAR(4), MIPOWERKWH NUMERIC(18,4), MIROWS INTEGER NOT NULL)"),
                   {}, error);
}

// The snapshot's sums added to the tables the triggers kept meanwhile (rows of later
// transactions only), as the triggers would have kept them.
const char* const kAddSums[] = {
    "MERGE INTO DAYENERGY T USING (SELECT MIDAY, SUM(MIPOWERKWH) AS KWH FROM CONVERSIONDAYS "
    "GROUP BY MIDAY HAVING SUM(MIPOWERKWH) IS NOT NULL) S ON T.MIDAY = S.MIDAY "
    "WHEN MATCHED THEN UPDATE SET MIPOWERKWH = T.MIPOWERKWH + S.KWH "
    "WHEN NOT MATCHED THEN INSERT (MIDAY, MIPOWERKWH) VALUES (S.MIDAY, S.KWH)",
    "MERGE INTO MIDAYENERGY T USING (SELECT MIDAY, MIID, COALESCE(MIPOWERKWH, 0) AS KWH, "
    "MIROWS FROM CONVERSIONDAYS WHERE MIID IS NOT NULL) S "
    "ON T.MIDAY = S.MIDAY AND T.MIID = S.MIID "
    "WHEN MATCHED THEN UPDATE SET MIPOWERKWH = T.MIPOWERKWH + S.KWH, MIROWS = T.MIROWS + S.MIROWS "
    "WHEN NOT MATCHED THEN INSERT (MIDAY, MIID, MIPOWERKWH, MIROWS) "
    "VALUES (S.MIDAY, S.MIID, S.KWH, S.MIROWS)",
    "MERGE INTO MIMONTHENERGY T USING (SELECT DATEADD(1 - EXTRACT(DAY FROM MIDAY) DAY TO MIDAY) "
    "AS MIMONTH, MIID, SUM(COALESCE(MIPOWERKWH, 0)) AS KWH, SUM(MIROWS) AS N "
    "FROM CONVERSIONDAYS WHERE MIID IS NOT NULL GROUP BY 1, 2) S "
    "ON T.MIMONTH = S.MIMONTH AND T.MIID = S.MIID "
    "WHEN MATCHED THEN UPDATE SET MIPOWERKWH = T.MIPOWERKWH + S.KWH, MIROWS = T.MIROWS + S.N "
    "WHEN NOT MATCHED THEN INSERT (MIMONTH, MIID, MIPOWERKWH, MIROWS) "
    "VALUES (S.MIMONTH, S.MIID, S.KWH, S.N)",
};

bool Convert(QSqlDatabase& con, const QStringList& readers,
             const std::function<bool(ConversionStep)>& reached, const ConversionCancel* cancel,
             QString* error) {
  const auto on = [&](ConversionStep step) {
    if ((reached && !reached(step)) || (cancel && cancel->Cancelled())) {
      *error = QStringLiteral("the conversion was stopped");
      return false;
    }
    return true;
  };
  // A file with all per-day tables and no sums table lacks indexes at most, so it skips StartOver
  // and leaves as Done once they are built.
  bool whole = !HasTable(con, kSums);
  for (const PerDay& t : PerDayTables()) whole = whole && HasTable(con, t.table);
  if (!whole && !StartOver(con, error)) return false;
  if (!on(ConversionStep::Started)) return false;

  std::vector<IndexDefinition> missing;
  if (!MissingIndexes(con, &missing, error) ||
      (!missing.empty() && !BuildIndexesOn(con, missing, error)))
    return false;
  if (!on(ConversionStep::IndexesBuilt)) return false;
  if (whole) return on(ConversionStep::Done);

  QStringList tables;
  for (const PerDay& t : PerDayTables()) {
    if (!Make(con, QStringLiteral("TABLE"), t.table, error)) return false;
    tables << t.table;
  }
  for (const QString& grant : ReadGrants(tables, readers))
    if (!ExecDdl(con, grant, error)) return false;
  int emptied = 0;
  {
    // Between two records of the recording: what it committed so far is in the snapshot
    // below, and everything after goes through the triggers.
    std::lock_guard writing(YearFileWriteGate());
    for (const PerDay& t : PerDayTables())
      if (!Make(con, QStringLiteral("TRIGGER"), t.trigger, error)) return false;
    // Read under the same hold of the gate as the start of the transaction, so the count belongs
    // to exactly this snapshot. The transaction must start after the triggers are committed and
    // before a writer can get in; otherwise rows could be missed or counted twice.
    emptied = historyEmptied;
    if (!con.transaction()) {
      *error = con.lastError().text();
      return false;
    }
  }
  // From here to the commit a transaction is open, so a stop has to roll it back; the other steps
  // have none to undo.
  if (!on(ConversionStep::TriggersOn)) {
    con.rollback();
    return false;
  }
  // Makes one row for each day and MIID, with a group of its own for rows whose MIID is null. Rows
  // without MIDATE are left out, since MIDAY may not be null.
  const bool summed =
      ExecBound(con,
                QStringLiteral("INSERT INTO CONVERSIONDAYS (MIDAY, MIID, MIPOWERKWH, MIROWS) "
                               "SELECT CAST(MIDATE AS DATE), MIID, SUM(MIPOWERKWHFIVE), COUNT(*) "
                               "FROM DETAILHISTORY WHERE MIDATE IS NOT NULL GROUP BY 1, 2"),
                {}, error);
  if (!summed || !con.commit()) {
    if (summed) *error = con.lastError().text();
    con.rollback();
    return false;
  }
  if (!on(ConversionStep::Summed)) return false;
  {
    std::lock_guard writing(YearFileWriteGate());
    // Sums of rows deleted since the snapshot would otherwise be added back. CONVERSIONDAYS stays
    // in the file, so the next run starts over.
    if (historyEmptied != emptied) {
      *error = QStringLiteral("the history was emptied while it was summed");
      return false;
    }
    if (!InTransaction(
            con,
            [&](QString* e) {
              // If the snapshot has 3.0 kWh in 10 rows for a day and MIID, and the triggers have
              // since kept 0.5 in 1 row, the merge leaves 3.5 and 11. Months are keyed by their
              // first day: 17 March plus (1 - 17) days is 1 March. Rows without MIID count only
              // towards DAYENERGY. One transaction adds to all the tables or to none.
              for (const char* sql : kAddSums)
                if (!ExecBound(con, QString::fromLatin1(sql), {}, e)) return false;
              return true;
            },
            error))
      return false;
  }
  if (!on(ConversionStep::Added)) return false;
  // This drop is what lets HasPerDayTable answer true. A cut just before it costs a full new run,
  // but the sums can't be added twice, because StartOver drops the filled tables.
  if (!ExecDdl(con, QStringLiteral("DROP TABLE CONVERSIONDAYS"), error)) return false;
  // The reads of a day now go through the new tables' keys as well.
  RefreshIndexStatistics(con, nullptr);
  return on(ConversionStep::Done);
}

}  // namespace

void NoteHistoryEmptied() {
  ++historyEmptied;
}

// Not recursive: a thread that holds the gate must not call ConvertYearFile, which locks it
// itself.
std::mutex& YearFileWriteGate() {
  static std::mutex gate;
  return gate;
}

bool HasPerDayTable(QSqlDatabase& con, const QString& table) {
  return HasTable(con, table) && !HasTable(con, kSums);
}

// `*needed` is set only when the result is true; on failure it keeps the caller's value.
bool NeedsConversion(QSqlDatabase& con, bool* needed, QString* error) {
  std::vector<IndexDefinition> missing;
  if (!MissingIndexes(con, &missing, error)) return false;
  *needed = !missing.empty() || HasTable(con, kSums);
  for (const PerDay& t : PerDayTables()) *needed = *needed || !HasTable(con, t.table);
  return true;
}

void ConversionCancel::Cancel() {
  // Holding the mutex through the engine call makes Detach wait, so the handle can't be closed
  // meanwhile. If nothing is attached yet, only the flag is set, and Convert finds it at its next
  // step. The flag is never cleared, so the object serves for one cancel.
  std::lock_guard lock(mutex_);
  cancelled_ = true;
  if (!handle_.isValid()) return;
  isc_db_handle handle = *static_cast<const isc_db_handle*>(handle_.constData());
  ISC_STATUS_ARRAY status;
  fb_cancel_operation(status, &handle, fb_cancel_raise);
}

void ConversionCancel::Attach(QSqlDatabase& con) {
  std::lock_guard lock(mutex_);
  const QVariant handle = con.driver()->handle();
  // Cancel casts the stored data without a check, so only a variant of exactly this type may be
  // kept.
  if (handle.metaType() == QMetaType::fromType<isc_db_handle>()) handle_ = handle;
}

void ConversionCancel::Detach() {
  std::lock_guard lock(mutex_);
  handle_ = QVariant();
}

bool ConvertYearFile(const ConnectionSettings& file, const QStringList& readers,
                     const std::function<bool(ConversionStep)>& reached, ConversionCancel* cancel,
                     QString* error) {
  static std::atomic<int> conversions{0};
  return OnOwnConnection(
      file, QStringLiteral("YearFileConversion%1").arg(conversions++),
      [&](QSqlDatabase& con, QString* e) {
        if (cancel) cancel->Attach(con);
        const bool ok = Convert(con, readers, reached, cancel, e);
        // Comes before the connection is closed, so a later Cancel finds no stale handle.
        if (cancel) cancel->Detach();
        return ok;
      },
      error);
}

}  // namespace qzm
