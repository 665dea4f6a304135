#pragma once
// The energy list's per-inverter year sums of closed years, kept in the system database.
//
// A year before the current one is no longer recorded into, yet the years layout would open
// its file every time (an open costs tens of milliseconds, eleven in a row most of the list's
// time). The sums read from such a file are kept once, together with the file's identity as
// the file system gives it (inode, size and the time of its last change, which no copy or
// restore can set back), and are used only while the file still has that identity. Any write
// to the file, even the engine's own bookkeeping on opening it, changes the identity, so a
// kept copy can never be stale: at worst it is read from the file again. The start-up totals,
// which open every year file, carry the kept sums over to the file's new identity (see
// Reopened); a chart of a closed year makes the next years list read that file again.
// Installations made
// before this keep nothing until the first years list makes the table.

#include <QString>

#include <map>
#include <optional>
#include <vector>

class QSqlDatabase;

namespace qzm {

class TDM;

// One grouped row of a year file: an inverter's energy of one year (a file may hold rows of
// another year). Rows without a year or energy read as year 0 or 0 kWh.
struct YearSum {
  QString id;
  int year = 0;
  double kwh = 0;
  bool operator==(const YearSum&) const = default;
};
using YearSums = std::vector<YearSum>;

// What tells one state of a file from any other.
struct FileIdentity {
  qint64 inode = 0, size = 0, changedNs = 0;
  bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> IdentityOf(const QString& path);

class ClosedYearSums {
 public:
  // Reads what the system database of `dm` keeps (one short connection of its own); an
  // installation that keeps nothing, or cannot be read, simply has nothing kept.
  explicit ClosedYearSums(TDM& dm);

  // The sums kept for `path`, the file of `year`, if it is still the file they were read
  // from.
  std::optional<YearSums> Find(int year, const QString& path) const;
  // Notes the sums just read from `path` (closed again) to be kept by Store().
  void Note(int year, const QString& path, const YearSums& sums);
  // `path` was just opened and closed again by a reader that wrote no rows (the start-up
  // totals), which changed its identity: sums kept for its identity `before` that open stay
  // kept for its identity now (by Store()). The station holds a file alone while it is open,
  // so nothing else can have written to it meanwhile.
  void Reopened(int year, const QString& path, const FileIdentity& before);
  // Writes the noted sums in one transaction. False with the reason; the list does not
  // depend on it.
  bool Store(QString* error);

  // Forgets every kept sum (Initialize System), on the system database's connection `sys`.
  static bool Forget(QSqlDatabase& sys, QString* error);

 private:
  struct Kept {
    FileIdentity identity;
    YearSums sums;
  };
  TDM& dm_;
  std::map<int, Kept> kept_, noted_;
};

}  // namespace qzm
