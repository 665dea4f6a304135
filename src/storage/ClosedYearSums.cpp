/*
 * Keeps year sums in a system database table and in memory, each entry tied to the identity of the
 * file it came from. The constructor loads kept_, and Find answers from kept_ alone. Note and
 * Reopened collect entries in noted_, which Store writes to the table and then moves into kept_,
 * so a noted sum is not found until Store succeeds.
 */
#include "ClosedYearSums.h"

#include <sys/stat.h>

#include <QByteArray>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "DataModule.h"

namespace qzm {

namespace {

const QString kTable = QStringLiteral("YEARFILESUMS");
const QString kConnection = QStringLiteral("ClosedYearSums");

// The sums as text lines "ID<TAB>year<TAB>kWh", kWh with every digit of the double.
QByteArray Encode(const YearSums& sums) {
  // Seventeen significant digits bring a double back exactly. An inverter A with 12.5 kWh in 2023
  // becomes "A<TAB>2023<TAB>12.5" and a line break.
  QByteArray text;
  for (const YearSum& s : sums)
    text += s.id.toUtf8() + '\t' + QByteArray::number(s.year) + '\t' +
            QByteArray::number(s.kwh, 'g', 17) + '\n';
  return text;
}

// All or nothing: one malformed line rejects the whole text, since a partial list would pass for
// complete sums. Empty text is valid and gives an empty list.
std::optional<YearSums> Decode(const QByteArray& text) {
  YearSums sums;
  for (const QByteArray& line : text.split('\n')) {
    // The line break after the last row leaves one empty piece at the end of the split.
    if (line.isEmpty()) continue;
    const QList<QByteArray> fields = line.split('\t');
    bool yearOk = false, kwhOk = false;
    if (fields.size() != 3) return std::nullopt;
    YearSum s{QString::fromUtf8(fields[0]), fields[1].toInt(&yearOk), fields[2].toDouble(&kwhOk)};
    if (!yearOk || !kwhOk) return std::nullopt;
    sums.push_back(s);
  }
  return sums;
}

// A connection of our own to the system database: the station's SysCon is let go after each
// use and may be inside a transaction of its own when the list is asked for.
bool OnSystemDatabase(TDM& dm, const std::function<bool(QSqlDatabase&, QString*)>& work,
                      QString* error) {
  // The settings are copied from SysCon, so it must have been set up once, though it need not be
  // open.
  if (dm.SysCon.databaseName().isEmpty()) dm.SetupSysCon();
  return OnOwnConnection(ConnectionSettings::Of(dm.SysCon), kConnection, work, error);
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
  // Seconds are widened to 64 bits before scaling to nanoseconds: 2 s and 5 ns give 2000000005.
  return FileIdentity{static_cast<qint64>(st.st_ino), static_cast<qint64>(st.st_size),
                      static_cast<qint64>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

ClosedYearSums::ClosedYearSums(TDM& dm) : dm_(dm) {
  QString ignored;
  OnSystemDatabase(
      dm_,
      [&](QSqlDatabase& con, QString*) {
        // A missing table is a normal state and leaves kept_ empty, as does a failed query, whose
        // error is ignored.
        if (!HasTable(con, kTable)) return true;
        QSqlQuery q(con);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral(
                "SELECT FILEYEAR, FILEID, FILESIZE, FILECHANGED, SUMS FROM YEARFILESUMS")))
          return false;
        while (q.next()) {
          const std::optional<YearSums> sums = Decode(q.value(4).toByteArray());
          if (!sums) continue;  // unreadable: read from the file again
          kept_[q.value(0).toInt()] = {
              {q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toLongLong()}, *sums};
        }
        return true;
      },
      &ignored);
}

std::optional<YearSums> ClosedYearSums::Find(int year, const QString& path) const {
  const auto it = kept_.find(year);
  // If the file cannot be examined, IdentityOf gives no value, which compares unequal to the kept
  // identity, so nothing is found.
  if (it == kept_.end() || IdentityOf(path) != it->second.identity) return std::nullopt;
  return it->second.sums;
}

void ClosedYearSums::Note(int year, const QString& path, const YearSums& sums) {
  // Taken after the file was closed: the engine writes to it while it is open.
  if (const std::optional<FileIdentity> identity = IdentityOf(path))
    noted_[year] = {*identity, sums};
}

void ClosedYearSums::Reopened(int year, const QString& path, const FileIdentity& before) {
  const auto it = kept_.find(year);
  // Sums that did not match the file before the open were already outdated. Carrying them over
  // would make them look current, so they are left alone.
  if (it == kept_.end() || it->second.identity != before) return;
  if (const std::optional<FileIdentity> now = IdentityOf(path))
    noted_[year] = {*now, it->second.sums};
}

bool ClosedYearSums::Store(QString* error) {
  if (noted_.empty()) return true;
  const bool ok = OnSystemDatabase(
      dm_,
      [&](QSqlDatabase& con, QString* e) {
        if (!HasTable(con, kTable) &&
            !ExecBound(con,
                       QStringLiteral("CREATE TABLE YEARFILESUMS (FILEYEAR INTEGER NOT NULL "
                                      "PRIMARY KEY, FILEID BIGINT NOT NULL, FILESIZE BIGINT "
                                      "NOT NULL, FILECHANGED BIGINT NOT NULL, SUMS BLOB "
                                      "SUB_TYPE 0)"),
                       {}, e))
          return false;
        // Deleting and inserting replaces a year's row. The shared transaction keeps the old row
        // if the insert fails.
        return InTransaction(
            con,
            [&](QString* te) {
              for (const auto& [year, kept] : noted_) {
                if (!ExecBound(con, QStringLiteral("DELETE FROM YEARFILESUMS WHERE FILEYEAR = ?"),
                               {year}, te) ||
                    !ExecBound(con,
                               QStringLiteral("INSERT INTO YEARFILESUMS (FILEYEAR, FILEID, "
                                              "FILESIZE, FILECHANGED, SUMS) VALUES (?,?,?,?,?)"),
                               {year, kept.identity.inode, kept.identity.size,
                                kept.identity.changedNs, Encode(kept.sums)},
                               te))
                  return false;
              }
              return true;
            },
            e);
      },
      error);
  // Memory follows the table only after success. On failure the notes are dropped too, and kept_
  // stays as it was.
  if (ok)
    for (auto& [year, kept] : noted_) kept_.insert_or_assign(year, std::move(kept));
  noted_.clear();
  return ok;
}

// Without the table there is nothing to forget, which counts as success. Only the table is
// emptied; an existing object still holds what it loaded.
bool ClosedYearSums::Forget(QSqlDatabase& sys, QString* error) {
  return !HasTable(sys, kTable) ||
         ExecBound(sys, QStringLiteral("DELETE FROM YEARFILESUMS"), {}, error);
}

}  // namespace qzm
