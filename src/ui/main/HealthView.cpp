/*
 * Shows a health snapshot as a table with the worst inverter on top. ShowHealth keeps a copy in
 * last_, sorts a second copy for the rows and fills slots_ in that same order, so a clicked row
 * can be turned back into a slot. The day ratios travel as item data under kDaysRole to the
 * DayBars delegate, which paints them in place of text. Caption takes its count of inverters to
 * check from last_, so it has to be read after ShowHealth.
 */
#include "HealthView.h"

#include "PanelStyle.h"
#include "TSimpleGraphicCell.h"
#include "core/TextTable.h"
#include "core/Texts.h"
#include "core/health/HealthWords.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace qzm {

namespace {

// The last days as bars of their ratio to the peers (full height at 120 %), a judged day in
// the class colour it would have alone, a day not judged as a low gray stub.
class DayBars : public QStyledItemDelegate {
 public:
  DayBars(double lowRatio, QObject* parent) : QStyledItemDelegate(parent), low_(lowRatio) {}
  void setLowRatio(double lowRatio) { low_ = lowRatio; }

  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const QVariantList days = index.data(HealthView::kDaysRole).toList();
    // Also keeps the division by the number of days below from dividing by zero.
    if (days.isEmpty()) return;
    const QRect r = option.rect.adjusted(2, 2, -2, -2);
    // Each day gets an equal step with a pixel free on both sides: 80 pixels and 7 days give steps
    // of 11 and bars 9 wide.
    const int w = std::max(2, r.width() / static_cast<int>(days.size()));
    p->save();
    for (int i = 0; i < days.size(); ++i) {
      const double ratio = days[i].toDouble();
      const int x = r.left() + i * w;
      if (ratio < 0) {
        p->fillRect(QRect(x + 1, r.bottom() - 1, w - 2, 2), QColor(90, 90, 90));
        continue;
      }
      // In an area 16 pixels high a ratio of 0.6 gives 8 pixels. Ratios above 1.2 are cut to full
      // height, and a judged day of 0 still gets one pixel so that its colour shows.
      const int h = std::max(1, static_cast<int>(std::min(ratio, 1.2) / 1.2 * r.height()));
      const QColor c = ratio <= 0     ? TSimpleGraphicCell::kHealthDead
                       : ratio < low_ ? TSimpleGraphicCell::kHealthLow
                                      : TSimpleGraphicCell::kOn;
      p->fillRect(QRect(x + 1, r.bottom() - h + 1, w - 2, h), c);
    }
    // The threshold, so a bar under it reads as one.
    const int y = r.bottom() - static_cast<int>(low_ / 1.2 * r.height());
    p->setPen(QColor(160, 160, 160));
    p->drawLine(r.left(), y, r.right(), y);
    p->restore();
  }

 private:
  double low_;
};

}  // namespace

HealthView::HealthView(const SharedState& state, QWidget* parent) : QWidget(parent), state_(state) {
  setObjectName(QStringLiteral("HealthView"));
  table = new QTableWidget(0, kColumns, this);
  table->setObjectName(QStringLiteral("HealthList"));
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->verticalHeader()->hide();
  table->verticalHeader()->setDefaultSectionSize(20);
  table->setShowGrid(false);
  table->setColumnWidth(kColInverter, 64);
  table->setColumnWidth(kColClass, 84);
  table->setColumnWidth(kColRatio, 64);
  table->setColumnWidth(kColDays, 84);
  table->horizontalHeader()->setStretchLastSection(true);
  // The table does not own a column delegate, so it is made the parent. The default threshold
  // holds until ShowHealth sets the one of the snapshot.
  table->setItemDelegateForColumn(kColDays, new DayBars(HealthSettings{}.lowRatio, table));
  table->setStyleSheet(DarkPanelSheet(QStringLiteral(
      "QTableWidget { background: rgb(42,42,42); color: silver; }"
      "QTableWidget::item { border-bottom: 1px solid rgb(80,80,80); }"
      "QTableWidget::item:selected { background: rgb(255,139,23); color: black; }"
      "QHeaderView::section { background: rgb(64,64,64); color: silver; border: none; }")));
  notYet = new QLabel(this);
  notYet->setWordWrap(true);
  notYet->setStyleSheet(QStringLiteral("color: silver; padding: 6px;"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(notYet);
  layout->addWidget(table, 1);
  // A row whose inverter is not in the current list has slot 0 and emits nothing.
  connect(table, &QTableWidget::cellClicked, this, [this](int row, int) {
    if (row >= 0 && row < static_cast<int>(slots_.size()) && slots_[static_cast<size_t>(row)] > 0)
      emit inverterChosen(slots_[static_cast<size_t>(row)]);
  });
  // Run once on the view's own initial snapshot, so headers and note have their texts before a
  // real one arrives.
  ShowHealth(last_);
}

QString HealthView::Caption() const {
  // Every class but Ok counts as to check: 12 inverters with 10 Ok give 2. A snapshot not yet
  // judged shows 0 instead.
  const int toCheck = static_cast<int>(last_.inverters.size()) - last_.count(HealthClass::Ok);
  return TextTable::fill(LangText(state_, Txt::HealthTab),
                         {{QStringLiteral("o%"), QString::number(InvertersOnline(state_))},
                          {QStringLiteral("n%"), QString::number(last_.judged ? toCheck : 0)}});
}

void HealthView::ShowHealth(const PlantHealthSnapshot& health) {
  // A language switch passes last() back in, and then there is nothing to copy.
  if (&health != &last_) last_ = health;
  table->setHorizontalHeaderLabels(
      {LangText(state_, Txt::HealthColInverter), LangText(state_, Txt::HealthColClass),
       LangText(state_, Txt::HealthColRatio), LangText(state_, Txt::HealthColDays),
       LangText(state_, Txt::HealthColReason)});
  // The cast relies on the constructor having set a DayBars for this column.
  static_cast<DayBars*>(table->itemDelegateForColumn(kColDays))->setLowRatio(last_.rules.lowRatio);
  notYet->setText(LangText(state_, Txt::HealthNotYet));
  notYet->setVisible(!last_.judged);

  // Without a judgement the table stays empty and the note above it explains why.
  std::vector<InverterHealth> rows = last_.judged ? last_.inverters : std::vector<InverterHealth>{};
  SortWorstFirst(rows);
  table->setUpdatesEnabled(false);
  table->setRowCount(static_cast<int>(rows.size()));
  // Sized together with the rows, because the click handler indexes it by row.
  slots_.assign(rows.size(), 0);
  // Reuses the item a cell already has. Rows added by setRowCount have none yet, so one is made on
  // first use.
  const auto cell = [this](int row, int col, const QString& text) {
    QTableWidgetItem* item = table->item(row, col);
    if (!item) {
      item = new QTableWidgetItem;
      table->setItem(row, col, item);
    }
    item->setText(text);
    return item;
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const InverterHealth& h = rows[i];
    const int row = static_cast<int>(i);
    slots_[i] = FindInverter(state_, h.id);
    QTableWidgetItem* id = cell(row, kColInverter, h.id);
    // ageing runs parallel to last_.inverters, not to the sorted rows, so the original position is
    // looked up by ID. When ageing is shorter than the list, the tooltip is empty.
    const auto at = std::find_if(last_.inverters.begin(), last_.inverters.end(),
                                 [&](const InverterHealth& i) { return i.id == h.id; });
    const size_t index = static_cast<size_t>(at - last_.inverters.begin());
    id->setToolTip(index < last_.ageing.size() ? AgeingText(state_, last_.ageing[index])
                                               : QString());
    QTableWidgetItem* cls = cell(row, kColClass, HealthClassText(state_, h.cls));
    // The mark's colour, but a dark red cannot be read on the dark panel.
    cls->setForeground(h.cls == HealthClass::Ok     ? QColor(192, 192, 192)
                       : h.cls == HealthClass::Dead ? QColor(255, 90, 90)
                                                    : TSimpleGraphicCell::HealthColour(h.cls));
    QTableWidgetItem* reason = cell(row, kColReason, HealthReasonText(state_, h, last_.rules));
    // The column may cut the text, so the tooltip repeats it in full.
    reason->setToolTip(reason->text());
    cell(row, kColRatio,
         h.judgedDays > 0 ? PercentText(h.ratio) + QStringLiteral(" %") : QStringLiteral("-"))
        ->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QVariantList days;
    // DayBars draws a negative value as the gray stub, which keeps an unjudged day apart from a
    // judged day of 0.
    for (const DayHealth& d : h.days) days << (d.judged ? d.ratio : -1.0);
    cell(row, kColDays, QString())->setData(kDaysRole, days);
  }
  table->setUpdatesEnabled(true);
}

}  // namespace qzm
