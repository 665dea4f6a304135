// An installation filled by the installation tool reads back like one set up by hand.

#include "StorageFixture.h"

#include "DemoHistory.h"
#include "PlantConfig.h"

namespace qzm::test {
namespace {

using PlantConfigTest = StorageTest;

TEST_F(PlantConfigTest, FullPlantIsStoredAsTheSetupPageStoresIt) {
  PlantConfig plant;
  plant.ModemID = QStringLiteral(" 1a2b3c4d ");
  for (int n = 0; n < kMaxInverters; ++n)
    plant.InverterIDs << QStringLiteral("2%1").arg(n, 3, 16, QLatin1Char('0'));
  plant.InverterIDs[0] = QStringLiteral("4abc");
  QString error;
  ASSERT_TRUE(ConfigurePlant(install.HomeDir, plant, &error)) << error.toStdString();

  // The saved list is the IDs, upper-cased and concatenated without a separator.
  const auto row = Rows(install.SysDBFileName, "SELECT MODEMID, INVERTERIDLIST FROM SYSTEMINFO");
  EXPECT_EQ(row.at(0)[0].toString(), "1A2B3C4D");
  const QString list = row.at(0)[1].toString();
  EXPECT_EQ(list.size(), 4 * kMaxInverters);
  EXPECT_TRUE(list.startsWith("4ABC2001"));

  ASSERT_TRUE(settings->LoadSettings()) << settings->LastError.toStdString();
  EXPECT_EQ(state.MaxInverterNum, kMaxInverters);
  EXPECT_EQ(state.ModemID, "1A2B3C4D");
  EXPECT_EQ(state.slot(kMaxInverters).InverterID, "4ABC");
}

// The demo's history: every five minutes of the operating hours up to now, written by the
// recording, with plausible values that the plant rows add up.
TEST_F(PlantConfigTest, SeededHistoryIsRecordedEveryFiveMinutesUpToNow) {
  PlantConfig plant;
  plant.ModemID = QStringLiteral("12345678");
  plant.InverterIDs = {QStringLiteral("2B00"), QStringLiteral("9F03")};  // 260 W and 600 W
  plant.DayChartFrom = 9;
  plant.DayChartTo = 12;
  QString error;
  ASSERT_TRUE(ConfigurePlant(install.HomeDir, plant, &error)) << error.toStdString();
  const QDateTime now(QDate(2026, 6, 15), QTime(10, 2));
  ASSERT_TRUE(SeedHistory(install.HomeDir, 1, now, &error)) << error.toStdString();

  // Yesterday 9:00..11:55 and today 9:00..10:00: 36 + 13 recordings.
  const auto totals =
      Rows(YearFile(2026), "SELECT MIDATE, MIPOWERFIVE, MIPOWERKWHFIVE FROM TOTALPOWER ORDER BY 1");
  ASSERT_EQ(totals.size(), 49u);
  EXPECT_EQ(totals.front()[0].toDateTime(), QDateTime(QDate(2026, 6, 14), QTime(9, 0)));
  EXPECT_EQ(totals.back()[0].toDateTime(), QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
  const auto history = Rows(YearFile(2026),
                            "SELECT MIDATE, SUM(MIPOWERFIVE), MAX(MIPOWERFIVE), COUNT(*) FROM "
                            "DETAILHISTORY GROUP BY MIDATE ORDER BY 1");
  ASSERT_EQ(history.size(), totals.size());
  for (std::size_t i = 0; i < history.size(); ++i) {
    EXPECT_EQ(history[i][3].toInt(), 2);
    EXPECT_NEAR(history[i][1].toDouble(), totals[i][1].toDouble(), 1e-6);
    EXPECT_GT(totals[i][1].toDouble(), 0);       // daylight
    EXPECT_LE(history[i][2].toDouble(), 600.0);  // never above the larger rating
  }
  // The status list carries today's energy of each inverter.
  const auto today = Rows(YearFile(2026),
                          "SELECT MIID, SUM(MIPOWERKWHFIVE) FROM DETAILHISTORY WHERE MIDATE >= ? "
                          "GROUP BY MIID ORDER BY MIID",
                          {QDateTime(QDate(2026, 6, 15), QTime(0, 0))});
  const auto list =
      Rows(install.SysDBFileName, "SELECT MIID, MIPOWERKWHDAY FROM DETAILLIST ORDER BY MIID");
  ASSERT_EQ(list.size(), 2u);
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i][0], today[i][0]);
    EXPECT_NEAR(list[i][1].toDouble(), today[i][1].toDouble(), 1e-4);
  }
}

}  // namespace
}  // namespace qzm::test
