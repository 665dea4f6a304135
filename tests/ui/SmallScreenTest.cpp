// The main window at the smallest screen it is made for (1024 x 700) and at a large one, in
// each language: the month tabs side by side, the day chart's labels apart, the newest
// status-log line in view.
#include "UiFakes.h"
#include "ui/charts/ChartViews.h"
#include "ui/charts/MainCharts.h"
#include "ui/main/InverterGrid.h"
#include "ui/main/LogPane.h"
#include "ui/main/StatusPanels.h"
#include "ui/main/TMainForm.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace qzm::test {
namespace {

struct Screen {
  int language;
  QSize size;
};

class SmallScreenTest : public ::testing::TestWithParam<Screen> {
 protected:
  void SetUp() override {
    actions.onLoad = [this] {
      state.iLanguage = GetParam().language;
      state.ModemID = QStringLiteral("12345678");
      state.iProtocol = ProtoSerial;
      state.ModemPort = QStringLiteral("ttyS0");
      state.SysTitle = QStringLiteral("Roof");
      for (int k = 1; k <= 30; ++k)
        SetInverter(state, k, QString::number(0x2000 + k, 16).toUpper(), StatusOn);
    };
    form.resize(GetParam().size);
    form.show();
    QApplication::processEvents();
  }

  SharedState state;
  FakeActions actions;
  Clock clock;
  TMainForm form{state, {}, actions, clock, PlainPower()};
};

TEST_P(SmallScreenTest, MonthTabsStandSideBySide) {
  const QTabBar& tabs = *form.charts->pageMonth;
  ASSERT_EQ(tabs.count(), 12);
  for (int i = 0; i < tabs.count(); ++i) {
    SCOPED_TRACE(i + 1);
    const QRect tab = tabs.tabRect(i);
    // Where the style puts the text inside the tab's frame: the whole number fits there.
    QStyleOptionTab option;
    option.initFrom(&tabs);
    option.rect = tab;
    option.text = tabs.tabText(i);
    option.shape = tabs.shape();
    const QRect text = tabs.style()->subElementRect(QStyle::SE_TabBarTabText, &option, &tabs);
    EXPECT_GE(text.width(), tabs.fontMetrics().horizontalAdvance(tabs.tabText(i)))
        << "tab " << tab.width();
    EXPECT_LE(tab.right(), tabs.width() - 1) << "tab bar " << tabs.width();
    if (i > 0) {
      EXPECT_GT(tab.left(), tabs.tabRect(i - 1).right()) << "overlaps the tab before";
    }
  }
}

// One unit of energy in each language: the plant panel, the selected inverter (on and in
// Fault) and the month chart's axis all say "kWh".
TEST_P(SmallScreenTest, EnergyHasOneUnit) {
  form.FormFirstShow();
  state.PlantKwhDay = 12.5;
  state.slot(2).InverterStatus = StatusFault;
  form.panels->ShowPlantSummary();
  QStringList texts = {form.panels->lblTotalKWHDay->text(), form.panels->lblTotalKWHMonth->text(),
                       form.panels->lblTotalKWH->text(), form.panels->lblNoSelectionKWHDay->text()};
  for (int slot : {1, 2}) {
    form.DetailList->SetListSelect(slot);
    form.panels->GetDetailListSelectionInfo();
    texts << form.panels->lblInverterKWH->text();
  }
  for (const QString& t : texts) {
    EXPECT_TRUE(t.endsWith(QStringLiteral(" kWh"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("度"))) << t.toStdString();
  }
  EXPECT_TRUE(form.charts->ChartMonth->LeftTitle().endsWith(QStringLiteral("kWh")));
}

// The start-up's lines are written while the window takes its size: the newest stays in view,
// above the scroll bar that the pane's narrow column needs.
TEST_P(SmallScreenTest, NewestStatusLineIsInView) {
  for (int i = 0; i < 40; ++i)
    form.AddStatusLog(QStringLiteral("The ZEL Modem of group 12345678@ttyS0 passed the test, ") +
                      QString::number(i));
  form.resize(GetParam().size.width() + 300, GetParam().size.height() + 200);
  QApplication::processEvents();
  form.resize(GetParam().size);
  QApplication::processEvents();
  const LogPane& log = *form.MemoStatus;
  const QRect last = log.cursorRect(QTextCursor(log.document()->lastBlock()));
  EXPECT_GE(last.top(), 0);
  EXPECT_LE(last.bottom(), log.viewport()->height());
}

INSTANTIATE_TEST_SUITE_P(Screens, SmallScreenTest,
                         ::testing::Values(Screen{1, {1024, 700}}, Screen{2, {1024, 700}},
                                           Screen{3, {1024, 700}}, Screen{1, {1600, 1000}}),
                         [](const auto& info) {
                           return "L" + std::to_string(info.param.language) + "_" +
                                  std::to_string(info.param.size.width());
                         });

}  // namespace
}  // namespace qzm::test
