// The plant and selected-inverter texts: rounding, units, threshold marks and income.
#include "UiFakes.h"
#include "core/Texts.h"
#include "ui/main/StatusPanels.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace qzm::test {
namespace {

// Checks the text, visibility and layout that the status panels produce from shared state. Each
// test writes raw figures into state, triggers a refresh through GetDetailListSelectionInfo or
// ShowPlantSummary, then reads the labels back. The panels work on the fixture's own state and
// selection objects, so a changed field shows up only after the next refresh call. An inverter has
// to be put in its slot before it can be selected, because selection goes by inverter ID and not
// by slot number.
class PanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.iLanguage = 1;
    panels.CurrencySymbol = QStringLiteral("$");
  }
  // Looks the caption up in the language set in state at the time of the call, so expectations
  // follow the text table and not fixed words.
  QString T(int n) const { return LangText(state, n); }
  // Copies the slot's ID into the selection and refreshes, so calling it again for the same slot
  // picks up values changed in between.
  void Select(int slot) {
    selection.CurSelMIID = state.slot(slot).InverterID;
    panels.GetDetailListSelectionInfo();
  }

  // Declared before panels because panels is constructed from both objects; members are built in
  // declaration order and destroyed in reverse.
  SharedState state;
  SelectionState selection;
  StatusPanels panels{state, selection, PlainPower()};
};

TEST_F(PanelsTest, SelectedInverterMarksOutOfRangeValues) {
  SetInverter(state, 1, QStringLiteral("2000"), StatusOn);
  const auto under = [this] { return QStringLiteral(" (") + T(Txt::Under) + ")"; };
  const auto over = [this] { return QStringLiteral(" (") + T(Txt::Over) + ")"; };
  struct Row {
    const char* name;
    // Volts are held as ten-thousandths: 200000 is 20 V and 799900 is 79.99 V. The limits count as
    // inside: DC is unmarked at 20 V and 100 V, AC at 80 V, 162 V and 262 V. 170 V lies between
    // the two AC windows and is marked as under.
    Fixed4 dcVolts, acVolts;
    int temperature;
    QString dc, ac, temp;
  } rows[] = {
      {"normal limits", 200000, 800000, 100, "20 Vdc", "80 Vac", "100 ℃"},
      {"upper limits", 1000000, 1620000, 0, "100 Vdc", "162 Vac", "0 ℃"},
      {"second window", 1000000, 1800000, 0, "100 Vdc", "180 Vac", "0 ℃"},
      {"top of second window", 1000000, 2620000, 0, "100 Vdc", "262 Vac", "0 ℃"},
      {"just under", 199999, 799900, 101, "20 Vdc" + under(), "79.99 Vac" + under(),
       "101 ℃ (" + T(Txt::High) + ")"},
      {"just over", 1000001, 2620100, 0, "100 Vdc" + over(), "262.01 Vac" + over(), "0 ℃"},
      {"between the windows", 600000, 1700000, 0, "60 Vdc", "170 Vac" + under(), "0 ℃"},
  };
  for (const Row& r : rows) {
    InverterSlot& s = state.slot(1);
    s.DcVoltage = r.dcVolts;
    s.AcVoltage = r.acVolts;
    s.Temperature = r.temperature;
    Select(1);
    // The mark comes from the raw value, not from the rounded text: 199999 is 19.9999 V, which
    // prints as "20 Vdc" yet still carries the under mark, and 1000001 prints as "100 Vdc" with
    // the over mark.
    EXPECT_EQ(panels.lblInverterDCVoltage->text(), r.dc) << r.name;
    EXPECT_EQ(panels.lblInverterACVoltage->text(), r.ac) << r.name;
    EXPECT_EQ(panels.lblInverterTemperature->text(), r.temp) << r.name;
  }
}

TEST_F(PanelsTest, SelectedInverterValues) {
  SetInverter(state, 1, QStringLiteral("2000"), StatusOn, 1.23456, 230);
  InverterSlot& s = state.slot(1);
  s.DcCurrent = 81234;   // 8.1234 A
  s.DcVoltage = 315000;  // 31.5 V -> 255.8871 W
  s.KwhDay = 1.234567;
  s.PowerTrack = 80;
  s.PatrolFlag = false;
  Select(1);
  EXPECT_FALSE(panels.pnlInverterStatus->isHidden());
  EXPECT_TRUE(panels.pnlTotalPower->isHidden());
  EXPECT_GE(panels.tabPlant->maximumHeight(), StatusPanels::kHeightSelected);
  EXPECT_EQ(selection.CurSelNum, QStringLiteral("1"));
  EXPECT_EQ(panels.lblInverterID->text(), QStringLiteral("2000"));
  EXPECT_EQ(panels.lblInverterStatus->text(), T(Txt::StatusOn));
  EXPECT_EQ(panels.lblInverterDCCurrent->text(), QStringLiteral("8.12 Amp"));
  // Power uses the four-decimal current, not the two-decimal one on display: 8.1234 x 31.5 gives
  // 255.89, while 8.12 x 31.5 would give 255.78.
  EXPECT_EQ(panels.lblInverterDCPower->text(), QStringLiteral("255.89 W"));
  EXPECT_EQ(panels.lblInverterACCurrent->text(), QStringLiteral("1.23 Amp"));
  // The current is cut to four decimals before multiplying: 1.2346 x 230 = 283.958 shows as
  // 283.96, whereas 1.23456 x 230 = 283.9488 would show as 283.95.
  EXPECT_EQ(panels.lblInverterACPower->text(), QStringLiteral("283.96 W"));  // 1.2346 A x 230 V
  EXPECT_EQ(panels.lblInverterKWH->text(), QStringLiteral("1.2346 kWh"));
  EXPECT_EQ(panels.lblInverterPowerTrack->text(), QStringLiteral("80%"));
  EXPECT_EQ(panels.lblInverterModel->text(), QStringLiteral("ZEL-295"));
  EXPECT_EQ(panels.lblPatroling->text(), T(Txt::No));

  // A fault shows the unrounded energy and no measurements.
  s.InverterStatus = StatusFault;
  // The labels still hold the figures of the running inverter here, so the empty texts expected
  // below show that the refresh clears them.
  Select(1);
  EXPECT_EQ(panels.lblInverterStatus->text(), T(Txt::StatusFault));
  EXPECT_EQ(panels.lblInverterKWH->text(), "1.234567 " + T(Txt::Kwh));
  EXPECT_TRUE(panels.lblInverterDCVoltage->text().isEmpty());
  EXPECT_TRUE(panels.lblInverterACPower->text().isEmpty());
  EXPECT_EQ(panels.lblInverterPowerTrack->text(), QStringLiteral("80%"));

  // An ID no longer in the list counts as no selection.
  selection.CurSelMIID = QStringLiteral("2FFF");
  // Called directly because Select would copy a valid ID from a slot over the unknown one.
  panels.GetDetailListSelectionInfo();
  EXPECT_TRUE(panels.pnlInverterStatus->isHidden());
  EXPECT_GE(panels.tabPlant->maximumHeight(), StatusPanels::kHeightTotals);
  EXPECT_TRUE(panels.lblInverterID->text().isEmpty());
  EXPECT_TRUE(selection.CurSelNum.isEmpty());
}

TEST_F(PanelsTest, PlantPowerUnitAndIncome) {
  struct Case {
    double watts;
    // The unit changes at 1000: 999.99 stays in W, 1000 becomes 1 KW, and 1234567 becomes 1.23 MW
    // after rounding to two decimals.
    QString power;
  } cases[] = {{999.99, "999.99 W"}, {1000, "1 KW"}, {1234567, "1.23 MW"}, {0, "0 W"}};
  for (const Case& c : cases) {
    state.MaxInverterNum = 0;
    // Two inverters sharing the power, one in state Fault: the plant sums them all.
    SetInverter(state, 1, QStringLiteral("2000"), StatusOn, 1, c.watts / 2);
    // With a current of 1 A the voltage argument equals the watts, so each inverter supplies half
    // of the case's power.
    SetInverter(state, 2, QStringLiteral("2001"), StatusFault, 1, c.watts / 2);
    panels.ShowPlantSummary();
    EXPECT_EQ(panels.lblTotalPower->text(), c.power);
    EXPECT_EQ(panels.lblNoSelectionPower->text(), T(Txt::PowerNow) + " " + c.power);
  }

  state.SellPowerPrice = 5000;  // 0.5 per kWh
  state.PlantKwhDay = 12.3456;
  state.PlantKwhMonth = 100.00004;
  state.PlantKwhAll = 1000;
  panels.ShowPlantSummary();
  // 12.3456 kWh x 0.5 = 6.1728, shown with two decimals. The space before the currency symbol is
  // part of the expected text.
  EXPECT_EQ(panels.lblSellDay->text(), QStringLiteral(" $6.17"));
  EXPECT_EQ(panels.lblSellAll->text(), QStringLiteral(" $500"));
  EXPECT_EQ(panels.lblTotalKWHDay->text(), "12.3456 " + T(Txt::Kwh));
  // Energy is rounded to four decimals and trailing zeros are dropped, so 100.00004 reads "100".
  EXPECT_EQ(panels.lblTotalKWHMonth->text(), "100 " + T(Txt::Kwh));
  EXPECT_EQ(panels.lblTotalKWH->text(), "1000 " + T(Txt::Kwh));
  // The savings match the 1000 kWh total: 0.36 ton corresponds to 0.00036 ton per kWh.
  EXPECT_EQ(panels.lblSaveC->text(), "0.36 " + T(Txt::Ton));
  EXPECT_EQ(panels.lblSaveCO2->text(), "0.997 " + T(Txt::Ton));
  EXPECT_EQ(panels.lblSaveSO2->text(), "0.03 " + T(Txt::Ton));
  EXPECT_EQ(panels.lblSaveNO2->text(), "0.015 " + T(Txt::Ton));
  EXPECT_EQ(panels.lblNoSelectionKWHDay->text(), T(Txt::TodayTotal) + " 12.3456 " + T(Txt::Kwh));
}

// Every row of the plant panel, of the selected-inverter block and of the income panel is
// laid out at its full height inside its panel, in every language: Chinese captions take
// taller lines than Latin ones. The designed heights stay where the rows fit in them.
TEST_F(PanelsTest, RowsFitTheirPanelsInEveryLanguage) {
  SetInverter(state, 1, QStringLiteral("2000"), StatusOn, 1, 230);
  panels.resize(560, 700);
  // The panels must be shown, since label heights and positions mean something only once the
  // layouts have run.
  panels.show();
  for (int language : {1, 2, 3}) {
    state.iLanguage = language;
    panels.IniUILanguage();
    for (bool selected : {true, false}) {
      if (selected)
        Select(1);
      else
        panels.ShowBlock(false, StatusPanels::kHeightFirstShow);
      QCoreApplication::processEvents();  // the layouts settle
      EXPECT_GE(panels.tabPlant->height(),
                selected ? StatusPanels::kHeightSelected : StatusPanels::kHeightFirstShow);
      for (QTabWidget* tab : {panels.tabPlant, panels.tabIncome}) {
        QWidget* page = tab->widget(0);
        for (QLabel* label : page->findChildren<QLabel*>()) {
          // Labels of the block that is currently hidden are skipped, as a layout gives hidden
          // widgets no room.
          if (!label->isVisibleTo(page)) continue;
          // Labels may be nested deeper than the page's direct children, so their position is
          // mapped to page coordinates before comparing.
          const QRect inPage(label->mapTo(page, QPoint(0, 0)), label->size());
          const QString where = QStringLiteral("%1 language %2 %3")
                                    .arg(label->objectName())
                                    .arg(language)
                                    .arg(selected ? "selected" : "totals");
          EXPECT_GE(label->height(), label->sizeHint().height()) << qPrintable(where);
          // QRect::bottom() is top + height - 1, so the last row of pixels inside the page is
          // height - 1.
          EXPECT_LE(inPage.bottom(), page->height() - 1) << qPrintable(where);
        }
      }
    }
  }
}

TEST_F(PanelsTest, PowerBarsFollowSelectionUnlessOperatorHoldsThem) {
  SetInverter(state, 1, QStringLiteral("2000"), StatusOn);
  state.slot(1).PowerTrack = 40;
  std::vector<int> moves;
  QObject::connect(&panels, &StatusPanels::powerBarsMoved, [&](int p) { moves.push_back(p); });
  Select(1);
  selection.bPowerKeyAdjust = true;
  Select(1);
  selection.CurSelMIID.clear();
  panels.GetDetailListSelectionInfo();  // a pending keyboard adjustment keeps the bars
  selection.bPowerKeyAdjust = false;
  panels.GetDetailListSelectionInfo();
  // The first selection moves the bars to the inverter's 40. The two refreshes made while
  // bPowerKeyAdjust is set emit nothing, and the last one, with no selection, moves them to 100.
  EXPECT_EQ(moves, (std::vector<int>{40, 100}));
  EXPECT_TRUE(selection.bPowerBarPreset);
}

// A figure that gets shorter leaves its label as wide as before (no relayout, which would
// repaint the whole home page); a longer one widens it so it is shown whole.
TEST_F(PanelsTest, ValueLabelsKeepTheWidestSizeTheirFiguresNeeded) {
  state.PlantKwhAll = 12345.6789;
  panels.ShowPlantSummary();
  const int wide = panels.lblTotalKWH->minimumWidth();
  ASSERT_GT(wide, 0);
  // Equal minimum and maximum mean the width is fixed, so a layout can neither stretch nor shrink
  // the label.
  EXPECT_EQ(panels.lblTotalKWH->minimumWidth(), panels.lblTotalKWH->maximumWidth());
  state.PlantKwhAll = 1;
  panels.ShowPlantSummary();
  EXPECT_EQ(panels.lblTotalKWH->minimumWidth(), wide);
  state.PlantKwhAll = 123456789.1234;
  panels.ShowPlantSummary();
  EXPECT_GT(panels.lblTotalKWH->minimumWidth(), wide);
  // The new width must also hold the whole longer text, not merely exceed the old width.
  EXPECT_GE(panels.lblTotalKWH->minimumWidth(), panels.lblTotalKWH->sizeHint().width());
}

}  // namespace
}  // namespace qzm::test
