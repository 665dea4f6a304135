#include "DataModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <mutex>
#include <utility>

#include "EmbeddedEngine.h"
#include "YearFileConversion.h"
#include "YearFileConverter.h"
#include "core/SharedState.h"
#include "core/StationUi.h"
#include "core/TextTable.h"
#include "core/Texts.h"
#include "storage/DatabaseLocation.h"
#include "storage/InstallationPaths.h"
#include "storage/YearFileMaker.h"
#include "storage/YearFileSchema.h"

namespace qzm {

namespace {

const QString kDriver = QStringLiteral("QIBASE");

// The first module in the process gets an empty prefix and registers plain names such as SysCon;
// the second registers TDM1.SysCon. Names must differ because addDatabase replaces a connection
// already registered under the same name, and the counter is atomic so that modules made in
// different threads cannot draw the same number.
QString NextPrefix() {
  static std::atomic<int> instances{0};
  const int n = instances++;
  return n == 0 ? QString() : QStringLiteral("TDM%1.").arg(n);
}

// Keeps the busy cursor for the lifetime of a scope.
struct BusyCursor {
  explicit BusyCursor(MessageUi& ui) : ui(ui) { ui.SetBusyCursor(true); }
  ~BusyCursor() { ui.SetBusyCursor(false); }
  MessageUi& ui;
};

}  // namespace

TDM::TDM(SharedState& state, Installation installation, MessageUi& ui)
    : state_(state), install_(std::move(installation)), ui_(ui), prefix_(NextPrefix()) {
  // Comes before the first driver is loaded, because the engine has to find its lock folder
  // setting in the environment when it starts.
  PrepareEmbeddedEngine();
  SysCon = QSqlDatabase::addDatabase(kDriver, prefix_ + QStringLiteral("SysCon"));
  DetailCon = QSqlDatabase::addDatabase(kDriver, prefix_ + QStringLiteral("DetailCon"));
  DayCon = QSqlDatabase::addDatabase(kDriver, prefix_ + QStringLiteral("DayCon"));
  YearCon = QSqlDatabase::addDatabase(kDriver, prefix_ + QStringLiteral("YearCon"));
  MonthCon = QSqlDatabase::addDatabase(kDriver, prefix_ + QStringLiteral("MonthCon"));
}

TDM::~TDM() {
  converter_.reset();  // a conversion under way is cut at its next step
  CloseSetAside();
  QStringList names;
  for (QSqlDatabase* con : {&SysCon, &DetailCon, &DayCon, &YearCon, &MonthCon}) {
    con->close();
    names << con->connectionName();
    *con = QSqlDatabase();
  }
  for (const QString& name : names) QSqlDatabase::removeDatabase(name);
}

void PointAt(QSqlDatabase& con, const Installation& install, const QString& name) {
  // No host name: the engine runs in-process and opens a file by its local path; a server,
  // if any, is in the name ("host/port:path").
  con.setHostName(QString());
  con.setPort(install.DBPort);
  con.setUserName(install.DBUser);
  con.setPassword(install.DBPassword);
  con.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
  con.setDatabaseName(name);
}

void TDM::Setup(QSqlDatabase& con, const QString& path) {
  BusyCursor busy(ui_);
  if (con.isOpen()) con.close();
  PointAt(con, install_, path);
}

void TDM::SetupSysCon() {
  Setup(SysCon, install_.SysDBFileName);
}
void TDM::SetupDetailCon(const QString& path) {
  Setup(DetailCon, path);
}

void TDM::FollowDetailCon(const QString& path) {
  if (DetailCon.isOpen()) {
    setAside_.push_back(DetailCon);
    DetailCon = QSqlDatabase::addDatabase(
        kDriver, prefix_ + QStringLiteral("DetailCon.%1").arg(++detailCons_));
  }
  Setup(DetailCon, path);
}

void TDM::CloseSetAside() {
  for (QSqlDatabase& con : setAside_) {
    const QString name = con.connectionName();
    con.close();
    con = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
  }
  setAside_.clear();
}

void TDM::SetupDayCon(const QString& path) {
  Setup(DayCon, path);
}
void TDM::SetupYearCon(const QString& path) {
  Setup(YearCon, path);
}
void TDM::SetupMonthCon(const QString& path) {
  Setup(MonthCon, path);
}

bool TDM::Connect(QSqlDatabase& con, bool open, bool reconnect) {
  // Whoever connects waits for the databases anyway.
  CloseSetAside();
  if (!open) {
    if (con.isOpen()) con.close();
    return true;
  }
  if (con.isOpen()) {
    if (!reconnect) return true;
    con.close();
  }
  // An empty name would make the engine look for a default database.
  const QString name = con.databaseName();
  if (name.isEmpty() || (!IsServerDatabase(name) && !QFileInfo::exists(name))) {
    LastError = QStringLiteral("database file not found: ") + name;
    return false;
  }
  if (!con.open()) {
    LastError = DescribeOpenError(state_, install_, name, con.lastError().text());
    return false;
  }
  if (!wireChecked_ && !startingEngine_ && IsServerDatabase(name)) CheckWireEncryption(con);
  if (&con != &SysCon) PrepareYearFile(con);
  return true;
}

void TDM::StartEngine() {
  startingEngine_ = true;
  SetupSysCon();
  ConnectSys(true);
  ConnectSys(false);
  startingEngine_ = false;
}

void TDM::CheckWireEncryption(QSqlDatabase& con) {
  wireChecked_ = true;
  QString encrypted;
  {
    QSqlQuery q(con);
    q.setForwardOnly(true);
    // Firebird 3 and later; an older server does not know the variable and is not judged.
    if (q.exec(QStringLiteral(
            "SELECT RDB$GET_CONTEXT('SYSTEM', 'WIRE_ENCRYPTED') FROM RDB$DATABASE")) &&
        q.next())
      encrypted = q.value(0).toString().trimmed().toUpper();
  }
  if (encrypted != QLatin1String("FALSE")) return;
  const QString name = con.databaseName();
  ui_.AddStatusLog(TextTable::fill(LangText(state_, Txt::DbNotEncrypted),
                                   {{QStringLiteral("s%"), name.left(name.indexOf(':'))}}),
                   LogColour::Red);
}

bool TDM::IsLostConnection(const QString& error) {
  // The client's words for an attachment that is gone (Firebird's messages: net_read_err,
  // net_write_err, att_shutdown, shutdown, lost_db_connection, network_error, bad_db_handle).
  static const char* const kLost[] = {
      "Error reading data from the connection",
      "Error writing data to the connection",
      "shutdown",  // connection shutdown, database ... shutdown, server is shutdown
      "connection lost",
      "Unable to complete network request",
      "no active connection",
  };
  const QString words = error.simplified();
  for (const char* lost : kLost)
    if (words.contains(QLatin1String(lost), Qt::CaseInsensitive)) return true;
  return false;
}

bool TDM::DropIfLost(QSqlDatabase& con, const QString& error) {
  if (!con.isOpen() || !IsLostConnection(error)) return false;
  con.close();
  return true;
}

void TDM::PrepareYearFile(QSqlDatabase& con) {
  const QString name = con.databaseName();
  const QString file = IsServerDatabase(name) ? name : QFileInfo(name).absoluteFilePath();
  if (preparedFiles_.contains(file)) return;
  preparedFiles_.insert(file);
  const QString shown = IsServerDatabase(name) ? name : QDir::toNativeSeparators(file);
  bool needed = false;
  QString error;
  // A viewer (and the export) changes no file: it reads an old one from its history.
  if (install_.Viewer) return;
  if (!NeedsConversion(con, &needed, &error)) {
    ui_.AddStatusLog(TextTable::fill(LangText(state_, Txt::ConversionFailed),
                                     {{QStringLiteral("f%"), shown},
                                      {QStringLiteral("e%"), error.simplified()}}),
                     LogColour::Red);
    return;
  }
  if (!needed) return;
  ui_.AddStatusLog(
      TextTable::fill(LangText(state_, Txt::ConversionStarted), {{QStringLiteral("f%"), shown}}));
  if (!converter_)
    converter_ = std::make_unique<YearFileConverter>(
        [this](const QString& shown, ConversionStep step, double seconds, const QString& error) {
          const QString time = QString::number(seconds, 'f', 1);
          if (!error.isEmpty())
            ui_.AddStatusLog(TextTable::fill(LangText(state_, Txt::ConversionFailed),
                                             {{QStringLiteral("f%"), shown},
                                              {QStringLiteral("e%"), error.simplified()}}),
                             LogColour::Red);
          else if (step == ConversionStep::Done)
            ui_.AddStatusLog(
                TextTable::fill(LangText(state_, Txt::ConversionDone),
                                {{QStringLiteral("f%"), shown}, {QStringLiteral("s%"), time}}),
                LogColour::Green);
          else if (step != ConversionStep::Started)
            ui_.AddStatusLog(
                TextTable::fill(LangText(state_, Txt::ConversionStep),
                                {{QStringLiteral("f%"), shown},
                                 {QStringLiteral("n%"), QString::number(static_cast<int>(step))},
                                 {QStringLiteral("m%"), QString::number(kConversionSteps)},
                                 {QStringLiteral("s%"), time}}));
        });
  converter_->Add(ConnectionSettings::Of(con), shown, install_.DBReaders);
}

bool TDM::ConnectSys(bool open, bool reconnect) {
  return Connect(SysCon, open, reconnect);
}
bool TDM::ConnectDetail(bool open, bool reconnect) {
  return Connect(DetailCon, open, reconnect);
}

QString TDM::YearFilePath(int year) const {
  return qzm::YearFilePath(install_, year);
}

QString TDM::ExistingYearFile(int year) const {
  const QString path = YearFilePath(year);
  if (!OnServer(install_)) return QFileInfo::exists(path) ? path : QString();
  // On a server every look is an attachment: a file once found is not looked for again (a
  // missing one is, since the station may make it meanwhile).
  if (serverFiles_.contains(path)) return path;
  // DatabaseExists counts an attachment refused for another reason than a missing file as
  // existing, so the path is still returned and the later open can report that reason.
  if (!DatabaseExists(path, LoginOf(install_))) return {};
  serverFiles_.insert(path);
  return path;
}

QString TDM::OpenYearFile(int year) {
  // A viewer makes nothing: a year without a file has no history for it.
  if (install_.Viewer) return ExistingYearFile(year);
  const QString known = YearFilePath(year);
  // A file found whole in this run is not looked at again while it is there.
  if (wholeFiles_.contains(known) && (OnServer(install_) || QFileInfo::exists(known))) return known;
  // Made by the schema, here and on a server alike; never replacing a file, and a file that a
  // cut-off making left is made again (the status log says so).
  QString path, error, note;
  bool leftAlone = false;
  const bool ok = EnsureYearFile(install_, year, &path, &error, &note, &leftAlone);
  if (!note.isEmpty())
    ui_.AddStatusLog(
        TextTable::fill(LangText(state_, Txt::HistoryRepaired), {{QStringLiteral("e%"), note}}),
        ok ? LogColour::Normal : LogColour::Red);
  if (!ok) {
    LastError = DescribeOpenError(state_, install_, path, error);
    // A damaged file that was there is named by its readers with the engine's reason, as any
    // file that cannot be opened (the totals are not loaded, the saves fail); on a server the
    // status log also says what to do about it.
    if (!leftAlone) return {};
    if (OnServer(install_)) ui_.AddStatusLog(LastError, LogColour::Red);
    return path;
  }
  wholeFiles_.insert(path);
  if (OnServer(install_)) serverFiles_.insert(path);
  return path;
}

bool TDM::CloseDatabases() {
  BusyCursor busy(ui_);
  CloseSetAside();
  for (QSqlDatabase* con : {&SysCon, &DetailCon, &DayCon, &YearCon, &MonthCon}) con->close();
  return true;
}

// Values fill the ? placeholders by position, so their order must match the statement. error may
// be null and is written only on failure.
bool ExecBound(QSqlDatabase& con, const QString& sql, const QVariantList& values, QString* error) {
  QSqlQuery query(con);
  if (!query.prepare(sql)) {
    if (error) *error = query.lastError().text();
    return false;
  }
  for (const QVariant& value : values) query.addBindValue(value);
  if (query.exec()) return true;
  if (error) *error = query.lastError().text();
  return false;
}

// A failed catalogue query gives false too, so the caller cannot tell it from a missing table.
bool HasTable(QSqlDatabase& con, const QString& table) {
  QSqlQuery q(con);
  q.prepare(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"));
  q.addBindValue(table);
  return q.exec() && q.next();
}

bool RefreshIndexStatistics(QSqlDatabase& con, QString* error) {
  // The names are collected first and the query ends with its block, so no catalogue cursor is
  // open while the statistics statements run on the same connection.
  QStringList names;
  {
    QSqlQuery q(con);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES "
                               "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$RELATION_NAME IN "
                               "('DETAILHISTORY', 'TOTALPOWER', 'DAYENERGY')"))) {
      if (error) *error = q.lastError().text();
      return false;
    }
    while (q.next()) names << q.value(0).toString();
  }
  // The names come from the file's own catalogue; quoted, as identifiers.
  for (const QString& name : names) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    if (!ExecBound(con, QStringLiteral("SET STATISTICS INDEX \"%1\"").arg(quoted), {}, error))
      return false;
  }
  return true;
}

bool EmptyYearFile(QSqlDatabase& con, QString* error) {
  // A conversion of the file under way must not add the sums of the rows that go.
  std::lock_guard converting(YearFileWriteGate());
  NoteHistoryEmptied();
  // The per-day energy goes first, so the history trigger finds nothing left to adjust.
  const bool days = HasTable(con, QStringLiteral("DAYENERGY"));
  return InTransaction(
      con,
      [&](QString* e) {
        return (!days || ExecBound(con, QStringLiteral("DELETE FROM DAYENERGY"), {}, e)) &&
               ExecBound(con, QStringLiteral("DELETE FROM DETAILHISTORY"), {}, e) &&
               ExecBound(con, QStringLiteral("DELETE FROM TOTALPOWER"), {}, e);
      },
      error);
}

// The host name is not copied, because Setup leaves it empty and a server is part of the database
// name.
ConnectionSettings ConnectionSettings::Of(const QSqlDatabase& con) {
  return {con.driverName(), con.databaseName(),   con.userName(),
          con.password(),   con.connectOptions(), con.port()};
}

// The name must not be in use elsewhere, since addDatabase would replace that connection. work
// must not keep a query or a copy of the connection after it returns.
bool OnOwnConnection(const ConnectionSettings& settings, const QString& name,
                     const std::function<bool(QSqlDatabase&, QString*)>& work, QString* error) {
  bool ok = false;
  {
    QSqlDatabase con = QSqlDatabase::addDatabase(settings.driver, name);
    con.setDatabaseName(settings.file);
    con.setUserName(settings.user);
    con.setPassword(settings.password);
    con.setConnectOptions(settings.options);
    con.setPort(settings.port);
    if (!con.open()) {
      if (error) *error = con.lastError().text();
    } else {
      ok = work(con, error);
    }
    con.close();
  }
  // Has to stay outside the block above, so that the local handle is gone before its name is
  // removed.
  QSqlDatabase::removeDatabase(name);
  return ok;
}

// work must leave commit and rollback to this function and report its reason through the string it
// is given.
bool InTransaction(QSqlDatabase& con, const std::function<bool(QString*)>& work, QString* error) {
  if (!con.transaction()) {
    if (error) *error = con.lastError().text();
    return false;
  }
  QString failure;
  if (work(&failure)) {
    if (con.commit()) return true;
    // Read before the rollback, which can overwrite the connection's last error.
    failure = con.lastError().text();
  }
  con.rollback();
  if (error) *error = failure;
  return false;
}

}  // namespace qzm
