// The list of inverters that do not answer: its rows and its tab caption.
#include "UiFakes.h"
#include "core/Calibration.h"
#include "core/Texts.h"
#include "ui/main/FaultList.h"

#include <QScrollBar>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

  // Inverters that answer again leave the list.
  state.slot(2).InverterStatus = StatusOn;
  state.slot(4).InverterStatus = StatusOn;
  panel.SetListFault();
  EXPECT_EQ(panel.FaultList->rowCount(), 0);
  EXPECT_EQ(panel.tabText(0), LangText(state, Txt::AllNormal));
}

// The list follows the faults as they come and go without being rebuilt: after each change it
// reads as a fresh list would, and the rows of inverters still in fault keep their items.
TEST_F(FaultListTest, FollowsChangesRowByRow) {
  for (int k = 1; k <= 8; ++k) SetInverter(state, k, QString::number(0x2000 + k, 16), StatusOn);
  const struct {
    const char* step;
    std::vector<int> faults;
  } steps[] = {
      {"first faults", {2, 5, 7}},
      {"one more in between", {2, 3, 5, 7}},
      {"first and last go", {3, 5}},
      {"around the rest", {1, 3, 5, 8}},
      {"all answer", {}},
      {"all fail", {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    QTableWidgetItem* kept = nullptr;  // the item of a row that stays in fault
    int keptSlot = 0;
    for (int r = 0; r < panel.FaultList->rowCount() && !kept; ++r) {
      const int k = panel.FaultList->item(r, 0)->text().toInt();
      if (std::count(step.faults.begin(), step.faults.end(), k)) {
        kept = panel.FaultList->item(r, 2);
        keptSlot = k;
      }
    }
    for (int k = 1; k <= 8; ++k)
      state.slot(k).InverterStatus =
          std::count(step.faults.begin(), step.faults.end(), k) ? StatusFault : StatusOn;
    panel.SetListFault();

    FaultListPanel fresh(state);
    fresh.SetListFault();
    ASSERT_EQ(panel.FaultList->rowCount(), static_cast<int>(step.faults.size()));
    for (int r = 0; r < panel.FaultList->rowCount(); ++r) {
      EXPECT_EQ(Row(r), QStringList({QString::number(step.faults[r]),
                                     ModelName(state.slot(step.faults[r]).InverterModel),
                                     state.slot(step.faults[r]).InverterID}));
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(panel.FaultList->item(r, c)->text(), fresh.FaultList->item(r, c)->text());
      if (step.faults[r] == keptSlot) {
        EXPECT_EQ(panel.FaultList->item(r, 2), kept);
      }
    }
    EXPECT_EQ(panel.tabText(0), fresh.tabText(0));
  }
  // A slot given to another inverter shows the new one.
  SetInverter(state, 1, QStringLiteral("4A01"), StatusFault);
  panel.SetListFault();
  EXPECT_EQ(Row(0), QStringList({"1", ModelName(state.slot(1).InverterModel), "4A01"}));
}

// Nothing configured yet: the caption points to the setup instead of claiming all is well.
TEST_F(FaultListTest, WithoutConfiguredInvertersTheCaptionAsksForTheSetup) {
  SetInverter(state, 1, QStringLiteral("4A01"), StatusFault);
  const struct {
    bool firstRun;
    int inverters;
  } cases[] = {{true, 1}, {false, 0}};
  for (const auto& c : cases) {
    state.bFirstRun = c.firstRun;
    state.MaxInverterNum = c.inverters;
    panel.SetListFault();
    EXPECT_EQ(panel.FaultList->rowCount(), 0);
    EXPECT_EQ(panel.tabText(0), LangText(state, Txt::SetUpModemFirst));
    EXPECT_NE(panel.tabText(0), LangText(state, Txt::AllNormal));
  }
}

// All three columns stay in view beside the scroll bar, and the panel keeps its width whatever
// the caption says.
TEST_F(FaultListTest, ColumnsFitBesideTheScrollBarAndTheWidthStaysPut) {
  panel.adjustSize();  // as a layout would size it
  panel.show();
  for (int k = 1; k <= 40; ++k) SetInverter(state, k, QString::number(0x2000 + k, 16), StatusFault);
  state.MaxInverterNum = 40;
  panel.SetListFault();
  QTableWidget* list = panel.FaultList;
  EXPECT_EQ(list->columnWidth(0) + list->columnWidth(1) + list->columnWidth(2), 91 + 91 + 82);
  ASSERT_TRUE(list->verticalScrollBar()->isVisible());
  const int idRight = list->columnViewportPosition(2) + list->columnWidth(2);
  EXPECT_LE(idRight, list->viewport()->width());
  const int width = panel.width();
  state.slot(1).InverterStatus = StatusOn;
  for (int k = 2; k <= 40; ++k) state.slot(k).InverterStatus = StatusOn;
  panel.SetListFault();
  EXPECT_EQ(panel.width(), width);
  EXPECT_EQ(panel.minimumWidth(), width);
  EXPECT_EQ(panel.maximumWidth(), width);
}

}  // namespace
}  // namespace qzm::test
