// The plant's health in the window: the view lists every inverter worst first with its words
// and bars and selects the one clicked, the tiles of those not ok carry a mark.
#include "UiFakes.h"
#include "core/Texts.h"
#include "ui/main/HealthView.h"
#include "ui/main/InverterGrid.h"
#include "ui/main/TMainForm.h"
#include "ui/main/TSimpleGraphicCell.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace qzm::test {
namespace {

// Hand-built health verdicts are sent through the health table, the tile painter and the whole
// main window, and what these show is compared with literal words, colours and slots. Judged makes
// one inverter's verdict with three days of ratios; Plant puts four inverters into the shared
// state and bundles their verdicts into a snapshot. The snapshot names inverters by ID while a
// click answers with a slot or a selection, so the tests fill the state and the snapshot together.
InverterHealth Judged(const char* id, HealthClass c, HealthReason why, double ratio) {
  InverterHealth h;
  h.id = QString::fromLatin1(id);
  h.cls = c;
  h.reason = why;
  h.ratio = ratio;
  h.peerCount = 3;
  h.judgedDays = c == HealthClass::Unknown ? 0 : 3;
  h.reasonDay = QDate(2026, 6, 15);
  for (int d = 0; d < 3; ++d) {
    DayHealth day;
    day.day = QDate(2026, 6, 13 + d);
    day.judged = d > 0;
    // An unjudged day holds the same 0 as a day without energy, so only the judged flag tells them
    // apart. Here 13 June is unjudged, 14 and 15 June carry the ratio.
    day.ratio = day.judged ? ratio : 0;
    h.days.push_back(day);
  }
  return h;
}

// Four inverters in slots 1..4, one of each class but unknown, listed in slot order.
PlantHealthSnapshot Plant(SharedState& state) {
  const char* ids[] = {"2001", "2002", "2003", "2004"};
  // Slots count from 1 and the array from 0: slot 4 gets ids[3], "2004".
  for (int k = 1; k <= 4; ++k) SetInverter(state, k, QString::fromLatin1(ids[k - 1]), StatusOn);
  PlantHealthSnapshot s;
  s.judged = true;
  s.inverters = {Judged("2001", HealthClass::Ok, HealthReason::AtPeers, 0.98),
                 Judged("2002", HealthClass::Low, HealthReason::BelowPeers, 0.7),
                 Judged("2003", HealthClass::Dead, HealthReason::NoEnergy, 0),
                 Judged("2004", HealthClass::Intermittent, HealthReason::FailedReads, 0.9)};
  // The failed share is separate from the energy ratio: this inverter shows "30 %" in its reason
  // and "90 %" in its ratio column.
  s.inverters[3].failedShare = 0.3;
  // Counted from the list itself, so the tally cannot drift from it: one each for ok, low, dead
  // and intermittent.
  for (const InverterHealth& h : s.inverters) ++s.byClass[static_cast<size_t>(h.cls)];
  return s;
}

TEST(HealthView, WorstFirstWithWordsAndBarsAndAClickSelects) {
  SharedState state;
  state.iLanguage = 1;
  HealthView view(state);
  view.resize(700, 300);
  // The view is not shown yet, so isVisible() would be false whatever the label's own state;
  // isHidden() reads that state alone.
  EXPECT_FALSE(view.notYet->isHidden()) << "nothing judged yet";
  EXPECT_EQ(view.table->rowCount(), 0);

  view.ShowHealth(Plant(state));
  view.show();
  EXPECT_TRUE(view.notYet->isHidden());
  ASSERT_EQ(view.table->rowCount(), 4);
  // The order goes by class, not by ratio: the intermittent inverter at 90 % stands above the low
  // one at 70 %.
  const struct {
    const char* id;
    const char* cls;
    const char* reason;
    const char* ratio;
  } rows[] = {
      {"2003", "dead", "No energy on 2026-06-15 while its peers produced.", "0 %"},
      {"2004", "intermittent", "30 % of the reads failed on 2026-06-15.", "90 %"},
      {"2002", "low",
       "Below 80 % of its peers' median on the last 3 judged days (70 % on 2026-06-15).", "70 %"},
      {"2001", "ok", "At 98 % of its peers' median on 2026-06-15.", "98 %"},
  };
  for (int r = 0; r < 4; ++r) {
    const auto text = [&](int col) { return view.table->item(r, col)->text().toStdString(); };
    EXPECT_EQ(text(HealthView::kColInverter), rows[r].id);
    EXPECT_EQ(text(HealthView::kColClass), rows[r].cls);
    EXPECT_EQ(text(HealthView::kColReason), rows[r].reason);
    EXPECT_EQ(text(HealthView::kColRatio), rows[r].ratio);
  }
  // Row 2 is the low inverter "2002". Its first day, stored as 0, comes out as -1, which keeps it
  // distinct from a judged day with no energy.
  const QVariantList bars =
      view.table->item(2, HealthView::kColDays)->data(HealthView::kDaysRole).toList();
  EXPECT_EQ(bars, (QVariantList{-1.0, 0.7, 0.7})) << "a day not judged has no ratio";

  QSignalSpy chosen(&view, &HealthView::inverterChosen);
  const QRect cell = view.table->visualItemRect(view.table->item(1, HealthView::kColReason));
  // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to the
  // table around it.
  QTest::mouseClick(view.table->viewport(), Qt::LeftButton, {}, cell.center());
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen.at(0).at(0).toInt(), 4) << "the intermittent one is in slot 4";

  state.iLanguage = 2;  // the words follow the language
  // The view keeps the snapshot it showed last, so new words need no new judgement. The ok
  // inverter is in the last row, 3.
  view.ShowHealth(view.last());
  EXPECT_EQ(view.table->item(3, HealthView::kColClass)->text(),
            LangText(state, Txt::HealthClassOk));
}

TEST(HealthView, TheTilesOfInvertersNotOkAreMarked) {
  // An ok tile is expected to show plain grid gray at the sampled pixel, which means no mark.
  const struct {
    HealthClass cls;
    QColor corner;
  } cases[] = {
      {HealthClass::Ok, TSimpleGraphicCell::kGridGray},
      {HealthClass::Low, TSimpleGraphicCell::kHealthLow},
      {HealthClass::Dead, TSimpleGraphicCell::kHealthDead},
      {HealthClass::Intermittent, TSimpleGraphicCell::kHealthIntermittent},
      {HealthClass::Unknown, TSimpleGraphicCell::kHealthUnknown},
  };
  for (const auto& c : cases) {
    InverterSlot s;
    s.InverterID = QStringLiteral("2000");
    s.InverterModel = 1;
    QImage img(75, 125, QImage::Format_RGB32);
    // A new QImage has undefined pixels; the fill gives the painter a known ground.
    img.fill(TSimpleGraphicCell::kGridGray);
    QPainter p(&img);
    TileLook look;
    look.connected = true;
    look.health = c.cls;
    TSimpleGraphicCell::Draw(p, QRect(0, 0, 75, 125), s, look, 0);
    p.end();
    // The mark's corner, clear of its letter and of the ID.
    EXPECT_EQ(QColor(img.pixel(63, 4)), c.corner) << HealthClassName(c.cls).toStdString();
  }
}

TEST(HealthView, TheWindowShowsTheStationsJudgement) {
  SharedState state;
  FakeActions actions;
  actions.onLoad = [&] {
    state.iLanguage = 1;
    state.ModemID = QStringLiteral("12345678");
    state.iProtocol = ProtoSerial;
    state.ModemPort = QStringLiteral("ttyS0");
  };
  Clock clock;
  TMainForm form(state, {}, actions, clock, PlainPower());
  form.resize(1200, 780);
  form.FormFirstShow();
  const PlantHealthSnapshot health = Plant(state);
  // The four inverters entered the state after the first show, so the tiles are built for them
  // before the verdicts are handed out.
  form.SetList();
  form.ShowHealth(health);
  EXPECT_EQ(form.DetailList->HealthOf(1), HealthClass::Ok);
  EXPECT_EQ(form.DetailList->HealthOf(2), HealthClass::Low);
  EXPECT_EQ(form.DetailList->HealthOf(3), HealthClass::Dead);
  const int tab = form.tabStatusLog->indexOf(form.healthView);
  // indexOf gives -1 when the view is not a page of the tab widget, and the steps below need a
  // real index.
  ASSERT_GE(tab, 0);
  EXPECT_EQ(form.tabStatusLog->tabText(tab).toStdString(), "Plant health (0 online, 3 to check)");

  // A row clicked selects its tile.
  form.tabStatusLog->setCurrentIndex(tab);
  form.show();
  QTableWidget* table = form.healthView->table;
  const QRect cell = table->visualItemRect(table->item(0, HealthView::kColInverter));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
  // Row 0 is the dead inverter, so the click has to travel from the table row to the selection of
  // "2003", which sits in slot 3.
  EXPECT_EQ(form.selection().CurSelMIID, QStringLiteral("2003"));
}

}  // namespace
}  // namespace qzm::test
