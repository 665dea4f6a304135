#pragma once
// The data module: the named database connections of the station and the year files.
// No connection is open until first used. A connection reaches its file through the embedded
// engine (local path, no host) or, when the installation names a Firebird server, through that
// server ("host[/port]:path"; see DatabaseLocation).

#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "core/Installation.h"

namespace qzm {

// The first year the station keeps history for; the totals and the history wipe start here.
inline constexpr int kFirstHistoryYear = 2016;

class SharedState;
class MessageUi;
class YearFileConverter;

class TDM {
 public:
  TDM(SharedState& state, Installation installation, MessageUi& ui);
  ~TDM();
  TDM(const TDM&) = delete;
  TDM& operator=(const TDM&) = delete;

  QSqlDatabase SysCon;     // the system database
  QSqlDatabase DetailCon;  // the year file of CurDataYear
  QSqlDatabase DayCon;     // past years, opened on demand by their readers
  QSqlDatabase YearCon;
  QSqlDatabase MonthCon;

  // Point a connection at a file; each disconnects first and does not connect.
  void SetupSysCon();
  void SetupDetailCon(const QString& path);
  void SetupDayCon(const QString& path);
  void SetupYearCon(const QString& path);
  void SetupMonthCon(const QString& path);
  // Points DetailCon at `path` as SetupDetailCon does, without waiting for a database: an
  // open connection is set aside and let go of at the next Connect (or at the end), so the
  // recording turning to a new year's file never waits for a server that does not answer.
  void FollowDetailCon(const QString& path);

  // open: connect (or reconnect when already connected and reconnect is set);
  // !open: disconnect. False when the database layer reported an error (see LastError).
  // The first connection to a year file in a run that finds it without this station's
  // indexes or per-day tables starts its conversion in the background (YearFileConverter;
  // each step in the status log) and returns at once: until it is done the file is read from
  // its history.
  bool ConnectSys(bool open, bool reconnect = false);
  bool ConnectDetail(bool open, bool reconnect = false);
  bool Connect(QSqlDatabase& con, bool open, bool reconnect = false);

  // Attaches to the system database and lets it go at once, so the database engine is loaded
  // (with its signal handlers) before the start-up. Not yet the run's first connection: the
  // wire check below waits for the start-up's own, whose line the window keeps.
  void StartEngine();

  // `error` (a failed statement's words on `con`) says the connection is gone: the server
  // restarted or shut it down, or the network dropped it. Qt still holds such a connection
  // open and every statement on it fails, so it is closed here and its next Connect attaches
  // afresh. True when it was dropped. Call it with the failed query finished.
  bool DropIfLost(QSqlDatabase& con, const QString& error);
  static bool IsLostConnection(const QString& error);

  // Name of the year file, made from the year-file schema when missing (never overwriting;
  // a viewer makes none). A file that a cut-off making left is made again, and the status log
  // says so (EnsureYearFile). Empty with LastError (the real cause, named by
  // DescribeOpenError) when the folder or the file cannot be made. A damaged file that was
  // there is left alone and returned with LastError set: its readers name the engine's reason
  // (on a server the status log says what to do about it as well).
  QString OpenYearFile(int year);
  // Path of the year file when it exists, else empty. Everything but the recorder reads through
  // this: a year without a file has no history, and looking at it makes no file.
  QString ExistingYearFile(int year) const;
  // Where the year file is (whether it exists or not): qzm::YearFilePath.
  QString YearFilePath(int year) const;

  // At exit: disconnects every connection.
  bool CloseDatabases();

  // No read waits for a year file's preparation any more: its conversion runs on an
  // attachment of its own, and closing the databases meanwhile breaks nothing.
  bool Preparing() const { return false; }
  // The conversions of this run's year files (none made yet: nullptr).
  YearFileConverter* Conversions() const { return converter_.get(); }

  // The installation whose databases these are.
  const Installation& installation() const { return install_; }

  // Text of the last database error (never contains the password).
  QString LastError;

 private:
  void Setup(QSqlDatabase& con, const QString& path);
  void CloseSetAside();
  void PrepareYearFile(QSqlDatabase& con);
  // The first connection of the run to a database on a server: a connection that is not
  // encrypted (the server's WireCrypt = Disabled) is said once, in red.
  void CheckWireEncryption(QSqlDatabase& con);

  bool wireChecked_ = false;  // the run's first server connection was looked at
  bool startingEngine_ = false;

  std::vector<QSqlDatabase> setAside_;  // earlier DetailCons still attached (FollowDetailCon)
  int detailCons_ = 0;                  // DetailCons made so far, for their names
  mutable QSet<QString> serverFiles_;   // year files found on the server in this run
  QSet<QString> wholeFiles_;            // year files OpenYearFile found whole in this run
  QSet<QString> preparedFiles_;         // year files looked at in this run, built or not
  std::unique_ptr<YearFileConverter> converter_;
  SharedState& state_;
  const Installation install_;
  MessageUi& ui_;
  QString prefix_;  // keeps the connection names of several modules in one process apart
};

// Column positions of a query's result, looked up once. Reading a value by name rebuilds the
// result's record every time, and for that the database driver looks each NUMERIC column up
// in the system tables, in a transaction of its own.
class Columns {
 public:
  explicit Columns(const QSqlQuery& q) : record_(q.record()) {}
  int operator[](const char* name) const { return record_.indexOf(QLatin1String(name)); }

 private:
  QSqlRecord record_;
};

// Points `con` at the database `name` of the installation, with its login (does not connect).
void PointAt(QSqlDatabase& con, const Installation& install, const QString& name);

// Runs `sql` on `con` with the values bound in order; the error text goes to *error.
bool ExecBound(QSqlDatabase& con, const QString& sql, const QVariantList& values, QString* error);

// True when the database of `con` has a table of that (upper-case) name.
bool HasTable(QSqlDatabase& con, const QString& table);

// Recomputes the statistics of the year file's own indexes. They are made on the empty
// template, and without fresh ones the optimizer reads one inverter's day through the date
// index alone (the whole day of every inverter) instead of the (MIID, MIDATE) index.
bool RefreshIndexStatistics(QSqlDatabase& con, QString* error);

// Deletes every history, total and per-day energy row of a year file in one transaction.
bool EmptyYearFile(QSqlDatabase& con, QString* error);

// Where a connection points, taken in one thread so that work in another can open a
// connection of its own to the same file (a connection belongs to the thread that made it).
struct ConnectionSettings {
  QString driver, file, user, password, options;
  int port = 0;
  static ConnectionSettings Of(const QSqlDatabase& con);
};

// Opens a connection of the calling thread's own with `settings` under `name`, runs `work` on
// it, and drops it again. False with the reason when it cannot open or `work` fails.
bool OnOwnConnection(const ConnectionSettings& settings, const QString& name,
                     const std::function<bool(QSqlDatabase&, QString*)>& work, QString* error);

// Runs `work` in one transaction on `con`: committed when it succeeds, rolled back when it
// or the commit fails. The error text goes to *error.
bool InTransaction(QSqlDatabase& con, const std::function<bool(QString*)>& work, QString* error);

}  // namespace qzm
