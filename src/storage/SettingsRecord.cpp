#include "SettingsRecord.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <functional>

#include "ClosedYearSums.h"
#include "DataModule.h"
#include "HistoryRecorder.h"
#include "StatusList.h"
#include "core/Clock.h"
#include "core/Conversions.h"
#include "core/Language.h"
#include "core/SettingsForm.h"
#include "core/SharedState.h"
#include "core/StationUi.h"
#include "core/TextTable.h"
#include "core/Texts.h"

namespace qzm {

namespace {

const QString kDefaultCompany = QStringLiteral("Orvenna Emergy Technology Co., Ltd.");
const QString kDefaultTitle = QStringLiteral("Orvenna Electric Power Monitoring System");

constexpr int kWipeFrom = 2010;
constexpr int kWipeTo = 2040;

// The settings row's values written by the initialisation; the installation's row starts
// with the same values.
const QString kResetStatement = QStringLiteral(
    "UPDATE SYSTEMINFO SET IFFIRST=?,COMPANYNAME=?,SYSTITLE=?,INVERTERIDLIST=?,"
    "MAXINVERTERNUM=?,ILANGUAGE=?,CURDPOWER=?,CURMPOWER=?,CURYPOWER=?,CURPOWERDATE=?,"
    "DAYCHARTFROM=?,DAYCHARTTO=?,AUTOPATROL=?,SHOWCLOSEDLG=?,HIDETOTRAYICON=?,PROTOCOL=?,"
    "HOSTIP=?,HOSTPORT=?,LOCALHOSTPORT=?,MODEMPORT=?,MODEMID=?");

QVariantList ResetValues() {
  const QString blank = QStringLiteral(" ");
  return {1,
          QStringLiteral("Orvenna Energy Technology Co., Ltd."),
          QStringLiteral("Orvenna Monitoring System"),
          blank,
          0,
          0,
          0,
          0,
          0,
          QDateTime(QDate(2016, 1, 1), QTime(1, 1)),
          5,
          20,
          1,
          1,
          0,
          0,
          blank,
          0,
          0,
          blank,
          blank};
}

// The station only ever updates the one settings row; a table that lost it gets it back,
// so a save is never silently dropped.
bool EnsureSettingsRow(QSqlDatabase& con, QString* error) {
  QSqlQuery count(con);
  if (!count.exec(QStringLiteral("SELECT COUNT(*) FROM SYSTEMINFO")) || !count.next()) {
    if (error) *error = count.lastError().text();
    return false;
  }
  if (count.value(0).toInt() > 0) return true;
  return ExecBound(con, QStringLiteral("INSERT INTO SYSTEMINFO (IFFIRST) VALUES (?)"), {1},
                   error) &&
         ExecBound(con, kResetStatement, ResetValues(), error);
}

bool Flag(const QVariant& v) {
  return v.toInt() >= 1;
}

}  // namespace

SettingsRecord::SettingsRecord(SharedState& state, Clock& clock, MessageUi& ui, TDM& dm,
                               HistoryRecorder& recorder)
    : UserLanguageID(qzm::UserLanguageID),
      state_(state),
      clock_(clock),
      ui_(ui),
      dm_(dm),
      recorder_(recorder) {}

bool SettingsRecord::LoadSettings() {
  state_.BaudRate = 9600;
  state_.Parity = 0;
  state_.ByteSize = 3;
  state_.StopBits = 0;
  state_.CurDataYear = clock_.today().year();
  state_.ResetInverters();

  dm_.SetupSysCon();
  const QString yearFile = dm_.OpenYearFile(state_.CurDataYear);
  // A viewer's year without a file is a year the station has not recorded yet. The warning
  // names the file and the real cause of a failed making (no space, no permission, the
  // server's error).
  LoadWarnings.clear();
  if (yearFile.isEmpty() && !dm_.installation().Viewer)
    LoadWarnings << LangText(state_, Txt::NoHistoryDatabase) + QLatin1Char(' ') + dm_.LastError;
  dm_.SetupDetailCon(yearFile);

  if (!dm_.ConnectSys(true, true)) {
    LastError = dm_.LastError;
    return false;
  }
  const bool ok = ReadSettingsRow() && ReadInverterList();
  dm_.ConnectSys(false);
  if (!ok) return false;
  ReportListMismatch();
  for (const QString& setting : invalidSettings_)
    ui_.AddStatusLog(
        TextTable::fill(LangText(state_, Txt::BadStoredSetting), {{QStringLiteral("f%"), setting}}),
        LogColour::Red);

  const QDateTime now = clock_.now();
  state_.LastSaveDate = now.date();
  state_.LastSaveHour = now.time().hour();
  state_.LastSaveMinute = now.time().minute() - 1;

  if (state_.iLanguage == 0) state_.iLanguage = ResolveLanguage(UserLanguageID());

  recorder_.LoadEnergyTotals();
  if (!recorder_.TotalsFailure.isEmpty()) LoadWarnings << recorder_.TotalsFailure;
  return true;
}

bool SettingsRecord::ReadSettingsRow() {
  // Values of a missing row.
  state_.iLanguage = 0;
  state_.bFirstRun = true;
  state_.CompanyName = kDefaultCompany;
  state_.SysTitle = kDefaultTitle;
  state_.iProtocol = 0;
  state_.HostIP.clear();
  state_.HostPort = 0;
  state_.LocalHostPort = 0;
  state_.ModemPort.clear();
  state_.ModemID.clear();
  state_.MaxInverterNum = 0;
  state_.bMinimizeToTray = false;
  state_.bCloseToTray = false;
  state_.SellPowerPrice = 0;
  state_.bAutoPatrol = true;
  state_.DayChartFrom = 0;
  state_.DayChartTo = 0;

  QSqlQuery q(dm_.SysCon);
  if (!q.exec(QStringLiteral("SELECT * FROM SYSTEMINFO"))) {
    LastError = q.lastError().text();
    return false;
  }
  storedInverterNum_ = QVariant();
  settingsRowFound_ = q.next();
  if (!settingsRowFound_) return true;

  const Columns col(q);
  const auto value = [&](const char* column) { return q.value(col[column]); };
  const auto text = [&](const char* column) { return value(column).toString().trimmed(); };
  // A value the station cannot use takes the default of a missing row, and is named in the
  // log; it is not written back unless the operator saves the settings.
  invalidSettings_.clear();
  const auto ranged = [&](const char* column, int low, int high) {
    const QVariant v = value(column);
    bool ok = false;
    const int n = v.toInt(&ok);
    if (v.isNull() || (ok && n >= low && n <= high)) return v.isNull() ? 0 : n;
    invalidSettings_ << QStringLiteral("%1 = %2").arg(QLatin1String(column), v.toString());
    return 0;
  };
  const auto checked = [&](const char* column, const std::function<bool(const QString&)>& valid) {
    const QString t = text(column);
    if (t.isEmpty() || valid(t)) return t;
    invalidSettings_ << QStringLiteral("%1 = %2").arg(QLatin1String(column), t);
    return QString();
  };
  state_.iLanguage = ranged("ILANGUAGE", 0, 3);
  state_.bFirstRun = Flag(value("IFFIRST"));
  state_.CompanyName = text("COMPANYNAME");
  if (state_.CompanyName.isEmpty()) state_.CompanyName = kDefaultCompany;
  state_.SysTitle = text("SYSTITLE");
  if (state_.SysTitle.isEmpty()) state_.SysTitle = kDefaultTitle;
  state_.iProtocol = ranged("PROTOCOL", ProtoSerial, ProtoTcpServer);
  state_.HostIP = checked("HOSTIP", IsValidHost);
  state_.HostPort = ranged("HOSTPORT", 0, 65535);
  state_.LocalHostPort = ranged("LOCALHOSTPORT", 0, 65535);
  state_.ModemPort = text("MODEMPORT");
  // A stored ID is the modem's own: only its form is checked here (the entry rules are the
  // setup pages').
  state_.ModemID = checked("MODEMID", [](const QString& id) {
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{8}$"));
    return hex.match(id).hasMatch();
  });
  // Only compared with the stored list, which is what the station polls and stores.
  storedInverterNum_ = value("MAXINVERTERNUM");
  state_.bMinimizeToTray = Flag(value("SHOWCLOSEDLG"));
  state_.bCloseToTray = Flag(value("HIDETOTRAYICON"));
  state_.SellPowerPrice = NearestEven(value("SELLPOWERPRICE").toDouble() * 10000.0);
  state_.bAutoPatrol = Flag(value("AUTOPATROL"));
  state_.DayChartFrom = value("DAYCHARTFROM").toInt();
  state_.DayChartTo = value("DAYCHARTTO").toInt();
  return true;
}

bool SettingsRecord::ReadInverterList() {
  QSqlQuery q(dm_.SysCon);
  q.setForwardOnly(true);
  // Read by position: by name, every row would cost the driver a look-up per NUMERIC column.
  if (!q.exec(QStringLiteral(
          "SELECT MIID, MIPATROL, MIDATE, MIPOWERKWHDAY, MIPOWERTRACK FROM DETAILLIST "
          "ORDER BY MIID"))) {
    LastError = q.lastError().text();
    return false;
  }
  const QDate today = clock_.today();
  // The list is the rows that name an inverter; rows beyond the last slot have nowhere to go
  // (the setup page never stores more).
  QSet<QString> listed;
  int k = 0;
  while (k < kMaxInverters && q.next()) {
    const QString id = q.value(0).toString();
    if (!IsValidInverterID(id.trimmed()) || listed.contains(id.trimmed())) continue;
    listed.insert(id.trimmed());
    InverterSlot& s = state_.slot(++k);
    s.InverterID = id;
    s.InverterModel = ModelOfID(s.InverterID);
    if (q.value(1).toInt() == 0) s.PatrolFlag = false;
    if (q.value(2).toDateTime().date() == today) s.KwhDay = q.value(3).toDouble();
    // The limit the inverter was last given stays in force across a restart: its gauge and
    // the control panel's bars show it until the inverter confirms another. A value no
    // inverter takes leaves the start value (no limit).
    bool limitRead = false;
    const int limit = q.value(4).toInt(&limitRead);
    if (!q.isNull(4) && limitRead && limit >= 0 && limit <= 100) s.PowerTrack = limit;
    state_.MaxInverterNum = k;
  }
  return ReadInverterGroups();
}

// The installer's groups, kept beside the list: a system database from before groups has no
// table for them, and its inverters are compared within their model.
bool SettingsRecord::ReadInverterGroups() {
  if (!HasTable(dm_.SysCon, kGroupTable)) return true;
  QSqlQuery q(dm_.SysCon);
  q.setForwardOnly(true);
  if (!q.exec(QStringLiteral("SELECT MIID, MIGROUP FROM INVERTERGROUPS"))) {
    LastError = q.lastError().text();
    return false;
  }
  while (q.next())
    if (const int slot = FindInverter(state_, q.value(0).toString().trimmed()); slot > 0)
      state_.slot(slot).Group = q.value(1).toString().trimmed();
  return true;
}

bool SettingsRecord::WriteInverterGroups(QString* error) {
  QStringList ids;
  QVariantList groups;
  for (int n = 1; n <= state_.MaxInverterNum; ++n) {
    const InverterSlot& s = state_.slot(n);
    if (s.Group.trimmed().isEmpty()) continue;
    ids << s.InverterID.trimmed();
    groups << s.Group.trimmed().left(kGroupLength);
  }
  const bool table = HasTable(dm_.SysCon, kGroupTable);
  if (!table && ids.isEmpty()) return true;
  if (!table) {
    *error = QStringLiteral("no table for the inverter groups");
    return false;
  }
  if (!ExecBound(dm_.SysCon, QStringLiteral("DELETE FROM INVERTERGROUPS"), {}, error)) return false;
  for (int i = 0; i < ids.size(); ++i)
    if (!ExecBound(dm_.SysCon,
                   QStringLiteral("INSERT INTO INVERTERGROUPS (MIID, MIGROUP) VALUES (?, ?)"),
                   {ids[i], groups[i]}, error))
      return false;
  return true;
}

void SettingsRecord::ReportListMismatch() {
  const QString count = QString::number(state_.MaxInverterNum);
  if (!settingsRowFound_) {
    if (state_.MaxInverterNum > 0)
      ui_.AddStatusLog(TextTable::fill(LangText(state_, Txt::SettingsRowMissing),
                                       {{QStringLiteral("m%"), count}}),
                       LogColour::Red);
    return;
  }
  if (storedInverterNum_.toInt() == state_.MaxInverterNum) return;
  const QString stored =
      storedInverterNum_.isNull() ? QStringLiteral("NULL") : storedInverterNum_.toString();
  ui_.AddStatusLog(TextTable::fill(LangText(state_, Txt::ListCountDiffers),
                                   {{QStringLiteral("n%"), stored}, {QStringLiteral("m%"), count}}),
                   LogColour::Red);
}

bool SettingsRecord::SaveSettings(const SettingsForm& form) {
  const auto write = [&](QString* error) {
    return EnsureSettingsRow(dm_.SysCon, error) &&
           ExecBound(dm_.SysCon,
                     QStringLiteral("UPDATE SYSTEMINFO SET IFFIRST=0,COMPANYNAME=?,SYSTITLE=?,"
                                    "USEPOWERPRICE=?,SELLPOWERPRICE=?,AUTOPATROL=?,"
                                    "SHOWCLOSEDLG=?,HIDETOTRAYICON=?,ILANGUAGE=?,"
                                    "DAYCHARTFROM=?,DAYCHARTTO=?,PROTOCOL=?,MODEMPORT=?,"
                                    "HOSTIP=?,HOSTPORT=?,LOCALHOSTPORT=?"),
                     {form.CompanyName.trimmed(), form.SysTitle.trimmed(), 0.6,
                      static_cast<double>(form.SellPowerPrice) / 10000.0, form.AutoPatrol ? 1 : 0,
                      form.MinimizeToTray ? 1 : 0, form.CloseToTray ? 1 : 0, form.Language,
                      form.DayChartFrom, form.DayChartTo, form.Protocol, form.ModemPort.trimmed(),
                      form.HostIP.trimmed(), form.HostPort, form.LocalHostPort},
                     error);
  };
  if (!WriteSystemDatabase(write)) return false;
  state_.bFirstRun = false;
  return true;
}

bool SettingsRecord::SaveInverterList() {
  // An earlier installation's system database gets the groups' table first, on its own: a
  // table made in a transaction cannot take rows before that transaction ends.
  const bool grouped = std::any_of(state_.Inverters.begin() + 1,
                                   state_.Inverters.begin() + 1 + state_.MaxInverterNum,
                                   [](const InverterSlot& s) { return !s.Group.isEmpty(); });
  if (grouped && !WriteSystemDatabase([&](QString* error) {
        return HasTable(dm_.SysCon, kGroupTable) ||
               ExecBound(dm_.SysCon,
                         QStringLiteral("CREATE TABLE INVERTERGROUPS (MIID VARCHAR(4) NOT NULL "
                                        "PRIMARY KEY, MIGROUP VARCHAR(%1) NOT NULL)")
                             .arg(kGroupLength),
                         {}, error);
      }))
    return false;
  // The count and the list go together: a crash between two writes would leave them apart.
  const auto write = [&](QString* error) {
    return EnsureSettingsRow(dm_.SysCon, error) &&
           ExecBound(
               dm_.SysCon,
               QStringLiteral("UPDATE SYSTEMINFO SET IFFIRST=0,MODEMID=?,MAXINVERTERNUM=?,"
                              "INVERTERIDLIST=?"),
               {state_.ModemID.trimmed(), state_.MaxInverterNum, state_.SavedIDList.trimmed()},
               error) &&
           WriteStatusList(dm_.SysCon, TakeStatusList(state_, clock_.now(), recorder_.TotalsLoaded),
                           error) &&
           WriteInverterGroups(error);
  };
  if (!WriteSystemDatabase(write)) return false;
  state_.bFirstRun = false;
  return true;
}

bool SettingsRecord::ResetSettingsRow() {
  const auto write = [&](QString* error) {
    // The kept sums of closed years go with the history they were read from.
    return ExecBound(dm_.SysCon, kResetStatement, ResetValues(), error) &&
           ExecBound(dm_.SysCon, QStringLiteral("DELETE FROM DETAILLIST"), {}, error) &&
           (!HasTable(dm_.SysCon, kGroupTable) ||
            ExecBound(dm_.SysCon, QStringLiteral("DELETE FROM INVERTERGROUPS"), {}, error)) &&
           ClosedYearSums::Forget(dm_.SysCon, error);
  };
  return WriteSystemDatabase(write);
}

bool SettingsRecord::WriteSystemDatabase(const std::function<bool(QString*)>& write) {
  if (!dm_.ConnectSys(true)) {
    LastError = dm_.LastError;
    return false;
  }
  // The system database is let go at once, as after every other access: an attachment left
  // open from a save makes the engine spin when the exit's status-list save detaches it.
  const bool ok = InTransaction(dm_.SysCon, write, &LastError);
  dm_.ConnectSys(false);
  return ok;
}

bool SettingsRecord::EraseAll() {
  // Cycles still waiting for the history go with it.
  recorder_.Discard();
  bool ok = ResetSettingsRow();
  // Every year file from the first recording year on is emptied; a missing one has nothing.
  for (int year = kFirstHistoryYear; ok && year <= clock_.today().year(); ++year) {
    QSqlDatabase* con = &dm_.DetailCon;
    if (year != state_.CurDataYear) {
      const QString path = dm_.ExistingYearFile(year);
      if (path.isEmpty()) continue;
      dm_.SetupMonthCon(path);
      con = &dm_.MonthCon;
    }
    if (!dm_.Connect(*con, true)) {
      LastError = dm_.LastError;
      ok = false;
      break;
    }
    ok = EmptyYearFile(*con, &LastError);
    if (con == &dm_.MonthCon) dm_.Connect(dm_.MonthCon, false);
  }
  if (!ok) return false;

  state_.bFirstRun = true;
  for (int n = 1; n <= kMaxInverters; ++n) {
    InverterSlot& s = state_.slot(n);
    s.InverterID.clear();
    s.PowerFiveStr.clear();
    s.Group.clear();
    s.InverterModel = 0;
    s.InverterStatus = StatusOn;
    s.ClearLiveValues();
    s.PowerFive = s.KwhFive = s.KwhDay = 0;
    s.PowerTrack = 100;
  }
  // The history behind the plant totals is gone with the year files' rows.
  state_.PlantKwhDay = state_.PlantKwhMonth = state_.PlantKwhYear = state_.PlantKwhAll = 0;
  recorder_.TotalsLoaded = true;
  state_.MaxInverterNum = 0;
  return WipeHistoryFiles();
}

bool SettingsRecord::WipeHistoryFiles() {
  ui_.SetBusyCursor(true);
  bool ok = true;
  for (int year = kWipeFrom; year <= kWipeTo; ++year) ok = WipeYearFile(year) && ok;
  ui_.SetBusyCursor(false);
  return ok;
}

bool SettingsRecord::WipeYearFile(int year) {
  const QString path = dm_.YearFilePath(year);
  if (!QFileInfo::exists(path)) return true;
  // The open year file is emptied through its own connection; any other through YearCon.
  const bool current = QFileInfo(dm_.DetailCon.databaseName()) == QFileInfo(path);
  QSqlDatabase& con = current ? dm_.DetailCon : dm_.YearCon;
  if (!current) dm_.SetupYearCon(path);
  if (!dm_.Connect(con, true)) {
    LastError = dm_.LastError;
    return false;
  }
  const bool ok = EmptyYearFile(con, &LastError);
  if (!current) dm_.Connect(dm_.YearCon, false);
  return ok;
}

int StoredLanguage(TDM& dm) {
  int language = 1;
  dm.SetupSysCon();
  if (dm.ConnectSys(true)) {
    QSqlQuery q(dm.SysCon);
    if (q.exec(QStringLiteral("SELECT ILANGUAGE FROM SYSTEMINFO")) && q.next())
      language = q.value(0).toInt();
  }
  dm.ConnectSys(false);
  if (language == 0) language = ResolveLanguage(UserLanguageID());
  return language >= 1 && language <= 3 ? language : 1;
}

}  // namespace qzm
