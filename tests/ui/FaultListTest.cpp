// The list of inverters that do not answer: its rows and its tab caption.
#include "UiFakes.h"
#include "core/Calibration.h"
#include "ui/main/FaultList.h"

#include <QTableWidget>

#include <gtest/gtest.h>

namespace qzm::test {
namespace {

class FaultListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.iLanguage = 1;
    panel.SetHeaderTexts();
  }
  QStringList Row(int r) const {
    QStringList cells;
    for (int c = 0; c < 3; ++c) cells << panel.FaultList->item(r, c)->text();
    return cells;
  }

  SharedState state;
  FaultListPanel panel{state};
};

TEST_F(FaultListTest, ListsFaultyConfiguredInvertersAndCountsThemInTheCaption) {
  SetInverter(state, 1, QStringLiteral("2000"), StatusOn);
  SetInverter(state, 2, QStringLiteral("4A01"), StatusFault);
  SetInverter(state, 3, QStringLiteral("2B02"), StatusOff);
  SetInverter(state, 4, QStringLiteral("6C03"), StatusFault);
  SetInverter(state, 5, QStringLiteral("2D04"), StatusFault);
  state.MaxInverterNum = 4;  // slot 5 is not configured

  panel.SetListFault();
  ASSERT_EQ(panel.FaultList->rowCount(), 2);
  EXPECT_EQ(Row(0), QStringList({"2", ModelName(state.slot(2).InverterModel), "4A01"}));
  EXPECT_EQ(Row(1), QStringList({"4", ModelName(state.slot(4).InverterModel), "6C03"}));
  EXPECT_EQ(panel.FaultList->item(1, 2)->textAlignment(), Qt::AlignCenter);
  EXPECT_EQ(panel.tabText(0), "2 inverters disconnected,please check...");

  // A rebuild starts from an empty list.
  state.slot(2).InverterStatus = StatusOn;
  state.slot(4).InverterStatus = StatusOn;
  panel.SetListFault();
  EXPECT_EQ(panel.FaultList->rowCount(), 0);
  EXPECT_EQ(panel.tabText(0), state.LangText(345));
}

TEST_F(FaultListTest, FirstRunOnlySetsTheCaption) {
  SetInverter(state, 1, QStringLiteral("4A01"), StatusFault);
  state.MaxInverterNum = 1;
  state.bFirstRun = true;
  panel.SetListFault();
  EXPECT_EQ(panel.FaultList->rowCount(), 0);
  EXPECT_EQ(panel.tabText(0), state.LangText(345));
}

}  // namespace
}  // namespace qzm::test
