/*
 * Finds which of a fixed list of indexes a year file lacks and builds them. The catalogue is
 * compared by columns, not by index name, so an index under another name serves as well.
 * MissingIndexes makes the list and BuildIndexesOn works through it on the caller's connection,
 * while BuildIndexes opens a separate one first. Builds in the process take turns through one
 * mutex.
 */
#include "YearFileIndexes.h"

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "DataModule.h"

namespace qzm {

const std::vector<IndexDefinition>& YearFileIndexes() {
  static const std::vector<IndexDefinition> indexes = {
      {QStringLiteral("IDX_DETAILHISTORY_DATE"),
       QStringLiteral("DETAILHISTORY"),
       {QStringLiteral("MIDATE")}},
      {QStringLiteral("IDX_DETAILHISTORY_ID_DATE"),
       QStringLiteral("DETAILHISTORY"),
       {QStringLiteral("MIID"), QStringLiteral("MIDATE")}},
      {QStringLiteral("IDX_TOTALPOWER_DATE"),
       QStringLiteral("TOTALPOWER"),
       {QStringLiteral("MIDATE")}},
  };
  return indexes;
}

QString QuotedName(const QString& name) {
  // Doubles inner quotes as SQL requires: A"B becomes "A""B". A quoted name is also
  // case-sensitive, so it must be spelt as the catalogue has it.
  QString quoted = name;
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

namespace {

// Columns of every active ascending index on plain columns of `table`, by index name.
bool IndexColumns(QSqlDatabase& con, const QString& table, QMap<QString, QStringList>* indexes,
                  QString* error) {
  QSqlQuery q(con);
  q.setForwardOnly(true);
  // Catalogue names can be padded with blanks, hence TRIM. The order by segment position matters,
  // because the columns are appended row by row and later compared as ordered lists.
  q.prepare(
      QStringLiteral("SELECT TRIM(I.RDB$INDEX_NAME), TRIM(S.RDB$FIELD_NAME) FROM RDB$INDICES I "
                     "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                     "WHERE I.RDB$RELATION_NAME = ? AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0 "
                     "AND COALESCE(I.RDB$INDEX_TYPE, 0) = 0 AND I.RDB$EXPRESSION_BLR IS NULL "
                     "ORDER BY 1, S.RDB$FIELD_POSITION"));
  q.addBindValue(table);
  if (!q.exec()) {
    if (error) *error = q.lastError().text();
    return false;
  }
  while (q.next()) (*indexes)[q.value(0).toString()] << q.value(1).toString();
  return true;
}

// The statement that makes one index: an inactive one of that name is switched on (which
// builds it), otherwise it is created.
QString BuildStatement(QSqlDatabase& con, const IndexDefinition& index) {
  QSqlQuery q(con);
  q.prepare(QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?"));
  q.addBindValue(index.name);
  if (q.exec() && q.next())
    return QStringLiteral("ALTER INDEX %1 ACTIVE").arg(QuotedName(index.name));
  QStringList columns;
  for (const QString& c : index.columns) columns << QuotedName(c);
  return QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
      .arg(QuotedName(index.name), QuotedName(index.table), columns.join(QStringLiteral(", ")));
}

}  // namespace

QString IndexOn(QSqlDatabase& con, const QString& table, const QStringList& columns) {
  QMap<QString, QStringList> indexes;
  if (!IndexColumns(con, table, &indexes, nullptr)) return {};
  // The map is sorted by name, so of several matching indexes the alphabetically first is returned
  // each time.
  for (auto it = indexes.cbegin(); it != indexes.cend(); ++it)
    if (it.value() == columns) return it.key();
  return {};
}

bool MissingIndexes(QSqlDatabase& con, std::vector<IndexDefinition>* missing, QString* error) {
  missing->clear();
  for (const IndexDefinition& index : YearFileIndexes()) {
    // A table the file doesn't have needs no index, so it is skipped rather than treated as an
    // error.
    if (!HasTable(con, index.table)) continue;
    QMap<QString, QStringList> indexes;
    if (!IndexColumns(con, index.table, &indexes, error)) return false;
    // The whole column list must match: an index on (MIID, MIDATE) doesn't stand in for one on
    // MIDATE alone.
    if (!indexes.values().contains(index.columns)) missing->push_back(index);
  }
  return true;
}

bool BuildIndexesOn(QSqlDatabase& con, const std::vector<IndexDefinition>& missing,
                    QString* error) {
  // The writer and a file's conversion may both find an index missing: one builds it while
  // the other waits, and then finds it there.
  static std::mutex building;
  std::lock_guard one(building);
  std::vector<IndexDefinition> still;
  // Looked up again under the lock, because `missing` may be out of date after waiting for another
  // build. An index no longer in `still` is passed over; creating it twice would fail on the name.
  if (!MissingIndexes(con, &still, error)) return false;
  // Each statement commits by itself: an index that was built stays built.
  for (const IndexDefinition& index : missing) {
    const bool built = std::none_of(still.begin(), still.end(),
                                    [&](const IndexDefinition& s) { return s.name == index.name; });
    if (!built && !ExecBound(con, BuildStatement(con, index), {}, error)) return false;
  }
  return true;
}

bool BuildIndexes(const QSqlDatabase& like, const std::vector<IndexDefinition>& missing,
                  QString* error) {
  // The counter gives each call its own connection name, so builds started from different threads
  // don't share one.
  static std::atomic<int> builds{0};
  return OnOwnConnection(
      ConnectionSettings::Of(like), QStringLiteral("IndexBuild%1").arg(builds++),
      [&](QSqlDatabase& con, QString* e) { return BuildIndexesOn(con, missing, e); }, error);
}

}  // namespace qzm
