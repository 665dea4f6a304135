// An installation filled by the installation tool reads back like one set up by hand.

#include "StorageFixture.h"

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
  ASSERT_TRUE(ConfigurePlant(state.HomeDir, plant, &error)) << error.toStdString();

  // The saved list is the IDs, upper-cased and concatenated without a separator.
  const auto row = Rows(state.SysDBFileName, "SELECT MODEMID, INVERTERIDLIST FROM SYSTEMINFO");
  EXPECT_EQ(row.at(0)[0].toString(), "1A2B3C4D");
  const QString list = row.at(0)[1].toString();
  EXPECT_EQ(list.size(), 4 * kMaxInverters);
  EXPECT_TRUE(list.startsWith("4ABC2001"));

  ASSERT_TRUE(settings->LoadSettings()) << settings->LastError.toStdString();
  EXPECT_EQ(state.MaxInverterNum, kMaxInverters);
  EXPECT_EQ(state.ModemID, "1A2B3C4D");
  EXPECT_EQ(state.slot(kMaxInverters).InverterID, "4ABC");
}

}  // namespace
}  // namespace qzm::test
