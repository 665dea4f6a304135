// The settings row and the stored inverter list on a real system database.

#include "StorageFixture.h"
#include "core/InverterList.h"
#include "storage/InstallationPaths.h"

#include <QSettings>

namespace qzm::test {
namespace {

using SettingsRecordTest = StorageTest;

// Covers the load of an untouched installation. Its settings row is already there with IFFIRST at
// 1, unlike the next test, where the row is gone and the load has to fill in values by itself.
TEST_F(SettingsRecordTest, FreshInstallationLoadsAsFirstRunWithResetValues) {
  ASSERT_TRUE(settings->LoadSettings()) << settings->LastError.toStdString();
  EXPECT_TRUE(state.bFirstRun);
  EXPECT_EQ(state.CompanyName, "Orvenna Energy Technology Co., Ltd.");
  EXPECT_EQ(state.SysTitle, "Orvenna Monitoring System");
  EXPECT_EQ(state.MaxInverterNum, 0);
  EXPECT_TRUE(state.ModemID.isEmpty());  // stored as one blank, trimmed on load
  EXPECT_TRUE(state.HostIP.isEmpty());
  EXPECT_EQ(state.DayChartFrom, 5);
  EXPECT_EQ(state.DayChartTo, 20);
  EXPECT_TRUE(state.bAutoPatrol);
  EXPECT_TRUE(state.bMinimizeToTray);
  EXPECT_FALSE(state.bCloseToTray);
  EXPECT_EQ(state.iLanguage, 1);  // 0 resolved through an English locale
  EXPECT_EQ(state.CurDataYear, 2026);
  // The recording clock starts one minute before now.
  EXPECT_EQ(state.LastSaveDate, QDate(2026, 6, 15));
  // The fixture's clock stands at 10:05, so one minute back gives hour 10 and minute 4.
  EXPECT_EQ(state.LastSaveHour, 10);
  EXPECT_EQ(state.LastSaveMinute, 4);
  // The installation carries the calibration tables of every row.
  for (int row = 0; row <= 9; ++row)
    EXPECT_TRUE(
        QFile::exists(install.HomeDir + QStringLiteral("MIArray/MIArray%1/MI295.cfg").arg(row)));
}

TEST_F(SettingsRecordTest, EmptySettingsTableStartsAsFirstRunAndASaveStillSticks) {
  Exec(install.SysDBFileName, "DELETE FROM SYSTEMINFO");
  // Cleared by hand, so that the true expected below can only have been set by the load.
  state.bFirstRun = false;
  ASSERT_TRUE(settings->LoadSettings());
  EXPECT_TRUE(state.bFirstRun);
  EXPECT_EQ(state.CompanyName, "Orvenna Emergy Technology Co., Ltd.");
  // Without a row the title is not the one a fresh row stores, so the expected texts of the two
  // tests differ on purpose and cannot be shared.
  EXPECT_EQ(state.SysTitle, "Orvenna Electric Power Monitoring System");
  EXPECT_TRUE(state.bAutoPatrol);

  // A save must not be lost on a table without its row: exactly one row afterwards.
  SettingsForm form;
  form.CompanyName = "Acme";
  form.SysTitle = "Roof";
  ASSERT_TRUE(settings->SaveSettings(form)) << settings->LastError.toStdString();
  EXPECT_EQ(Rows(install.SysDBFileName, "SELECT COUNT(*) FROM SYSTEMINFO")[0][0].toInt(), 1);
  Restart();
  ASSERT_TRUE(settings->LoadSettings());
  EXPECT_FALSE(state.bFirstRun);
  EXPECT_EQ(state.CompanyName, "Acme");
}

// Each value saved here differs from what a fresh installation loads where that is known: the
// three flags are inverted, the language is 3 instead of 1, and the chart hours are 7 to 19
// instead of 5 to 20. A column that is not stored or not read back therefore shows up as its
// default.
TEST_F(SettingsRecordTest, SettingsAndInverterListRoundTripEveryColumn) {
  ASSERT_TRUE(settings->LoadSettings());
  SettingsForm form;
  form.CompanyName = "  O'Brien & Söhne 太阳能 ";  // apostrophe, accents, Chinese, blanks
  form.SysTitle = "屋頂 'North' array";
  // The price is held in whole ten-thousandths: 12346 stands for 1.2346, so a column or conversion
  // that drops the fourth decimal changes the number.
  form.SellPowerPrice = 12346;
  form.AutoPatrol = false;
  form.MinimizeToTray = false;
  form.CloseToTray = true;
  form.Language = 3;
  form.DayChartFrom = 7;
  form.DayChartTo = 19;
  form.Protocol = 2;
  form.ModemPort = " /dev/ttyUSB0 ";
  form.HostIP = "192.168.1.20";
  form.HostPort = 9982;
  form.LocalHostPort = 9983;
  ASSERT_TRUE(settings->SaveSettings(form)) << settings->LastError.toStdString();
  // A save that succeeds ends the first run in memory at once, before any reload; the failed save
  // further down must leave the flag alone.
  EXPECT_FALSE(state.bFirstRun);

  // Given out of ID order on purpose. The load sorts by ID, so 3C00, third here and not patrolled,
  // comes back in slot 2 with its flag still false.
  ApplyInverterList(state, "12345678", {{"4A00"}, {"2B00"}, {"3C00", false}});
  // Padded after the list is applied, so that the save gets the blanks; the ID must come back
  // without them.
  state.ModemID = " 12345678 ";
  ASSERT_TRUE(settings->SaveInverterList()) << settings->LastError.toStdString();

  Restart();
  // A new SharedState drops all that was set above, so whatever the load gives comes from the
  // database and not from memory. The paths are applied again after the reset and before the load.
  state = SharedState();
  ApplyPaths();
  ASSERT_TRUE(settings->LoadSettings());
  EXPECT_FALSE(state.bFirstRun);
  EXPECT_EQ(state.CompanyName, "O'Brien & Söhne 太阳能");
  EXPECT_EQ(state.SysTitle, "屋頂 'North' array");
  EXPECT_EQ(state.SellPowerPrice, 12346);  // 4 stored decimals, x10000
  EXPECT_FALSE(state.bAutoPatrol);
  EXPECT_FALSE(state.bMinimizeToTray);
  EXPECT_TRUE(state.bCloseToTray);
  EXPECT_EQ(state.iLanguage, 3);
  EXPECT_EQ(state.DayChartFrom, 7);
  EXPECT_EQ(state.DayChartTo, 19);
  EXPECT_EQ(state.iProtocol, 2);
  EXPECT_EQ(state.ModemPort, "/dev/ttyUSB0");
  EXPECT_EQ(state.HostIP, "192.168.1.20");
  EXPECT_EQ(state.HostPort, 9982);
  EXPECT_EQ(state.LocalHostPort, 9983);
  EXPECT_EQ(state.ModemID, "12345678");
  EXPECT_EQ(state.MaxInverterNum, 3);
  EXPECT_EQ(state.slot(1).InverterID, "2B00");  // the list saved with it, in ID order
  EXPECT_FALSE(state.slot(2).PatrolFlag);
  EXPECT_EQ(state.slot(3).InverterID, "4A00");
  const auto row =
      Rows(install.SysDBFileName, "SELECT INVERTERIDLIST, USEPOWERPRICE, IFFIRST FROM SYSTEMINFO");
  ASSERT_EQ(row.size(), 1u);
  // This column keeps the order in which the list was applied, four characters per ID and no
  // separator, while the slots loaded from DETAILLIST are in ID order.
  EXPECT_EQ(row[0][0].toString(), "4A002B003C00");
  // The test never sets this price; the column has to hold 0.6 all the same after both saves.
  EXPECT_DOUBLE_EQ(row[0][1].toDouble(), 0.6);
  EXPECT_EQ(row[0][2].toInt(), 0);
}

// The list is the stored rows that name an inverter, in ID order; each one's energy of today
// is what today's history holds for it, whatever the list row says.
TEST_F(SettingsRecordTest, StoredListLoadsInIdOrderWithTodaysEnergyFromTheHistory) {
  const QString insert =
      "INSERT INTO DETAILLIST(MIID,MIMODEL,MISTATUS,MIPATROL,MIPOWERTRACK,MIDATE,"
      "MIPOWERKWHDAY) VALUES(?,0,0,?,100,?,?)";
  const QDateTime today(QDate(2026, 6, 15), QTime(9, 0));
  // The day energies in these rows (1.5, 2.5 and 3.25) disagree with the history written below, so
  // a load that trusted the list row would fail the comparison.
  Exec(install.SysDBFileName, insert, {"4A00", 1, today, 1.5});
  Exec(install.SysDBFileName, insert, {"2B00", 0, today.addDays(-1), 2.5});  // yesterday
  Exec(install.SysDBFileName, insert, {"3C00", 1, today, 3.25});
  // Five rows that must not become inverters: a second 3C00, two IDs the list does not take, an
  // empty one and a null. With the three good rows the table holds eight, and three slots are
  // expected.
  for (const QVariant& bad : {QVariant("3C00"), QVariant("ZZZZ"), QVariant("E000"), QVariant(""),
                              QVariant(QMetaType::fromType<QString>())})
    Exec(install.SysDBFileName, insert, {bad, 1, today, 7.0});
  const QString history = "INSERT INTO DETAILHISTORY(MIID, MIDATE, MIPOWERKWHFIVE) VALUES(?,?,?)";
  const QString file = dm->OpenYearFile(2026);
  Exec(file, history, {"4A00", today, 0.5});
  Exec(file, history, {"4A00", today.addSecs(300), 0.25});
  Exec(file, history, {"2B00", today.addSecs(600), 0.125});
  Exec(file, history, {"2B00", today.addDays(-1), 9.0});  // yesterday
  ASSERT_TRUE(settings->LoadSettings());

  const char* ids[] = {"2B00", "3C00", "4A00"};
  const int models[] = {1, 1, 2};
  // Sums of today's history rows by slot: 2B00 has 0.125, its 9.0 of yesterday left out; 3C00 has
  // no history and gets 0 despite the 3.25 in its list row; 4A00 has 0.5 + 0.25 = 0.75.
  const double kwh[] = {0.125, 0.0, 0.75};
  const bool patrol[] = {false, true, true};
  ASSERT_EQ(state.MaxInverterNum, 3);
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    // Slots count from 1 and the arrays of expected values from 0.
    EXPECT_EQ(state.slot(k).InverterID, ids[k - 1]);
    EXPECT_EQ(state.slot(k).InverterModel, models[k - 1]);
    EXPECT_DOUBLE_EQ(state.slot(k).KwhDay, kwh[k - 1]);
    EXPECT_EQ(state.slot(k).PatrolFlag, patrol[k - 1]);
  }
  EXPECT_TRUE(state.slot(4).InverterID.isEmpty());
  // The plant's day total is the sum over the slots: 0.125 + 0 + 0.75.
  EXPECT_DOUBLE_EQ(state.PlantKwhDay, 0.875);
}

// A power limit outlasts a restart: the status list keeps each inverter's limit and the
// load gives it back, so the gauge shows the limit the inverter still works under.
TEST_F(SettingsRecordTest, StoredPowerLimitsComeBackAfterARestart) {
  ASSERT_TRUE(settings->LoadSettings());
  ApplyInverterList(state, "12345678", {{"4A00"}, {"2B00"}, {"3C00"}});
  state.slot(FindInverter(state, "3C00")).PowerTrack = 49;
  // 0 is a real limit and must not be taken for "none stored", which loads as 100.
  state.slot(FindInverter(state, "2B00")).PowerTrack = 0;
  ASSERT_TRUE(settings->SaveInverterList()) << settings->LastError.toStdString();
  EXPECT_EQ(Rows(install.SysDBFileName, "SELECT MIPOWERTRACK FROM DETAILLIST WHERE MIID='3C00'"),
            (std::vector<QVariantList>{{49}}));

  // A failed ASSERT inside this lambda leaves the lambda alone, not the test, so the checks after
  // a failed reload still run.
  const auto reload = [&] {
    Restart();
    state = SharedState();
    ApplyPaths();
    ASSERT_TRUE(settings->LoadSettings());
    ASSERT_EQ(state.MaxInverterNum, 3);
  };
  reload();
  EXPECT_EQ(state.slot(FindInverter(state, "3C00")).PowerTrack, 49);
  EXPECT_EQ(state.slot(FindInverter(state, "2B00")).PowerTrack, 0);
  EXPECT_EQ(state.slot(FindInverter(state, "4A00")).PowerTrack, 100);

  // A stored value no inverter takes leaves the inverter unlimited.
  for (const QVariant& bad : {QVariant(QMetaType::fromType<int>()), QVariant(150), QVariant(-3)}) {
    SCOPED_TRACE(bad.toString().toStdString());
    // Nothing is saved between the passes, so each update replaces the previous bad value of 3C00,
    // and the 0 stored for 2B00 has to survive all three loads. Null, 150 and -3 lie outside the 0
    // to 100 range.
    Exec(install.SysDBFileName, "UPDATE DETAILLIST SET MIPOWERTRACK=? WHERE MIID='3C00'", {bad});
    reload();
    EXPECT_EQ(state.slot(FindInverter(state, "3C00")).PowerTrack, 100);
    EXPECT_EQ(state.slot(FindInverter(state, "2B00")).PowerTrack, 0);
  }
}

// The number of inverters is the stored list's; a settings row that says otherwise is named.
// An earlier installation's system database has no table for the groups: it loads as it was,
// and the first list saved with a group makes it; the groups then come back with the list.
TEST_F(SettingsRecordTest, GroupsAreStoredWithTheListOnEveryInstallation) {
  const auto reload = [&] {
    Restart();
    state = SharedState();
    ApplyPaths();
    ASSERT_TRUE(settings->LoadSettings()) << settings->LastError.toStdString();
    ASSERT_EQ(state.MaxInverterNum, 3);
  };
  // Reads the groups by ID in one fixed order, 4A00, 2B00, 3C00, which is not the slot order after
  // a load.
  const auto groups = [&] {
    QStringList g;
    for (const char* id : {"4A00", "2B00", "3C00"}) g << state.slot(FindInverter(state, id)).Group;
    return g;
  };
  ASSERT_TRUE(settings->LoadSettings());
  ApplyInverterList(state, "12345678", {{"4A00"}, {"2B00"}, {"3C00"}});
  ASSERT_TRUE(settings->SaveInverterList()) << settings->LastError.toStdString();
  reload();
  EXPECT_EQ(groups(), (QStringList{"", "", ""}));

  ApplyInverterList(state, "12345678",
                    {{"4A00", true, "east"}, {"2B00", true, {}}, {"3C00", true, "west 'roof'"}});
  ASSERT_TRUE(settings->SaveInverterList()) << settings->LastError.toStdString();
  reload();
  EXPECT_EQ(groups(), (QStringList{"east", "", "west 'roof'"}));

  // A group taken away goes, and the list keeps its order and count.
  ApplyInverterList(state, "12345678", {{"4A00", true, {}}, {"2B00", true, "east"}, {"3C00"}});
  // "east" moves from 4A00 to 2B00 and 3C00 loses its group, so a save that only added or updated
  // groups, without removing the old ones, would leave stale names behind.
  ASSERT_TRUE(settings->SaveInverterList()) << settings->LastError.toStdString();
  reload();
  EXPECT_EQ(groups(), (QStringList{"", "east", ""}));
}

TEST_F(SettingsRecordTest, InverterCountComesFromTheStoredList) {
  for (const char* id : {"2B00", "3C00", "4A00"})
    Exec(install.SysDBFileName, "INSERT INTO DETAILLIST(MIID, MIPATROL) VALUES(?, 1)", {id});
  // The cases run in this order on one database. The DELETE has to stay last: after it an UPDATE
  // finds no row to change, and a case placed behind it would test the missing row again.
  struct Case {
    const char* settings;  // the statement that leaves the settings row
    QString line;          // expected status-log line; empty: none
  } cases[] = {
      {"UPDATE SYSTEMINFO SET MAXINVERTERNUM = 3", {}},
      {"UPDATE SYSTEMINFO SET MAXINVERTERNUM = -1",
       "The settings give -1 inverters, but the stored inverter list holds 3: the list is used."},
      {"UPDATE SYSTEMINFO SET MAXINVERTERNUM = 0",
       "The settings give 0 inverters, but the stored inverter list holds 3: the list is used."},
      {"UPDATE SYSTEMINFO SET MAXINVERTERNUM = 5000",
       "The settings give 5000 inverters, but the stored inverter list holds 3: the list is used."},
      {"DELETE FROM SYSTEMINFO",
       "The settings row is missing from the system database; the stored inverter list (3 "
       "inverters) is used."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    Exec(install.SysDBFileName, c.settings);
    Restart();
    ui.log.clear();
    ASSERT_TRUE(settings->LoadSettings());
    EXPECT_EQ(state.MaxInverterNum, 3);
    EXPECT_EQ(state.slot(3).InverterID, "4A00");
    // The red lines are compared as a whole list, so an extra warning fails the case just as a
    // missing one does; the first case, whose count agrees, must give none.
    QStringList red;
    for (const auto& line : ui.log)
      if (line.colour == LogColour::Red) red << line.text;
    EXPECT_EQ(red, c.line.isEmpty() ? QStringList() : QStringList{c.line});
  }
}

TEST_F(SettingsRecordTest, LanguageZeroFollowsTheUserLocale) {
  // The locale decides only when 0 is stored. In {3, 2052, 3} the stored 3 wins, although the same
  // locale gives 2 for a stored 0; locales without a mapping of their own, such as 1033 and 1031,
  // give 1.
  struct Case {
    int stored;
    int locale;
    int expected;
  } cases[] = {{0, 2052, 2}, {0, 4, 2},    {0, 1028, 3}, {0, 31748, 3},
               {0, 1033, 1}, {0, 1031, 1}, {3, 2052, 3}, {1, 1028, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored << " " << c.locale);
    Exec(install.SysDBFileName, "UPDATE SYSTEMINFO SET ILANGUAGE=?", {c.stored});
    Restart();
    // Has to be in place before the load that asks for it. It refers to the case of this pass, so
    // each pass sets its own.
    settings->UserLanguageID = [&] { return c.locale; };
    ASSERT_TRUE(settings->LoadSettings());
    EXPECT_EQ(state.iLanguage, c.expected);
  }
}

// A stored value the station cannot use takes its default and is named in the log; nothing is
// written back by the load.
TEST_F(SettingsRecordTest, UnusableStoredValuesTakeTheirDefaultAndAreNamed) {
  // Each predicate tells whether the default was taken. For the language any value from 1 to 3
  // will do, since the default may depend on the locale; the other columns have one fixed default
  // each.
  const struct {
    const char* column;
    QVariant stored;
    std::function<bool(const SharedState&)> defaulted;
  } cases[] = {
      {"ILANGUAGE", 17, [](const SharedState& s) { return s.iLanguage >= 1 && s.iLanguage <= 3; }},
      {"PROTOCOL", 7, [](const SharedState& s) { return s.iProtocol == ProtoSerial; }},
      {"HOSTIP", "192.168.1.300", [](const SharedState& s) { return s.HostIP.isEmpty(); }},
      {"HOSTPORT", 70000, [](const SharedState& s) { return s.HostPort == 0; }},
      {"LOCALHOSTPORT", -5, [](const SharedState& s) { return s.LocalHostPort == 0; }},
      {"MODEMID", "1234567", [](const SharedState& s) { return s.ModemID.isEmpty(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    // A column name cannot be bound as a parameter, so it is put into the text of the statement,
    // while the value is bound.
    Exec(install.SysDBFileName, QStringLiteral("UPDATE SYSTEMINFO SET %1=?").arg(c.column),
         {c.stored});
    Restart();
    ASSERT_TRUE(settings->LoadSettings());
    EXPECT_TRUE(c.defaulted(state));
    // The log line must hold both column and value, for example "HOSTPORT = 70000".
    bool named = false;
    for (const auto& line : ui.log)
      named |= line.text.contains(QStringLiteral("%1 = %2").arg(c.column, c.stored.toString()));
    EXPECT_TRUE(named);
    EXPECT_EQ(
        Rows(install.SysDBFileName, QStringLiteral("SELECT %1 FROM SYSTEMINFO").arg(c.column))[0][0]
            .toString(),
        c.stored.toString());
    // Takes the bad value out again, so that the next case's load does not meet it as well.
    Exec(install.SysDBFileName, QStringLiteral("UPDATE SYSTEMINFO SET %1=NULL").arg(c.column));
  }
}

TEST_F(SettingsRecordTest, FailedSaveIsReportedAndKeepsTheRow) {
  ASSERT_TRUE(settings->LoadSettings());
  SettingsForm form;
  form.CompanyName = QString(300, QLatin1Char('x'));  // longer than the column
  form.SysTitle = "Roof";
  EXPECT_FALSE(settings->SaveSettings(form));
  EXPECT_FALSE(settings->LastError.isEmpty());
  // The refused save must leave memory and database as they were. "Roof" would have fitted its
  // column, yet the old title stays, because one value that is too long fails the whole row.
  EXPECT_TRUE(state.bFirstRun);
  EXPECT_EQ(Rows(install.SysDBFileName, "SELECT SYSTITLE, IFFIRST FROM SYSTEMINFO")[0],
            (QVariantList{"Orvenna Monitoring System", 1}));
}

TEST_F(SettingsRecordTest, PasswordComesFromTheConfigurationAndLanguageGoesBackAtExit) {
  EXPECT_EQ(install.DBPassword, "quillfern");  // the installation's default
  {
    // The inner block ends the life of this QSettings, which writes its changes to the file when
    // destroyed; ApplyPaths then reads the new password from there.
    QSettings cfg(install.CfgFileName, QSettings::IniFormat);
    cfg.setValue("Database/Password", "s3cret");
  }
  ApplyPaths();
  EXPECT_EQ(install.DBPassword, "s3cret");
  Restart();
  ASSERT_TRUE(settings->LoadSettings());  // the embedded engine ignores it
  for (const auto& line : ui.log) EXPECT_FALSE(line.text.contains("s3cret"));

  state.iLanguage = 2;
  WriteLanguage(install.CfgFileName, state.iLanguage);
  EXPECT_EQ(QSettings(install.CfgFileName, QSettings::IniFormat).value("System/SystemLanguage"), 2);
}

TEST_F(SettingsRecordTest, MissingSystemDatabaseFailsTheLoad) {
  // A missing file is an error with a reason in LastError, unlike an empty settings table, which
  // loads as a first run.
  QFile::remove(install.SysDBFileName);
  EXPECT_FALSE(settings->LoadSettings());
  EXPECT_FALSE(settings->LastError.isEmpty());
}

}  // namespace
}  // namespace qzm::test
