/*
 * Shows an energy table for a chosen year and month and exports it. ShowFor, the list button and
 * the first show all end in LoadDetail, which reads the sums from the energy source, builds table_
 * from them and has ShowTable copy it into the grid. Exports write table_ rather than the grid, so
 * they match the last successful load even if the year and month lists have been changed since.
 * ListYear and ListMonth hold the last period asked for, with 0 for none.
 */
#include "TDetailForm.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include "FrozenPanes.h"
#include "core/Clock.h"
#include "core/SystemSettings.h"
#include "core/Texts.h"
#include "export/EnergyExport.h"
#include "ui/main/BoxButtons.h"

#include <algorithm>

namespace qzm {

namespace {

constexpr int kRowHeight = 20;
constexpr int kCellPadding = 4;
// Both filter texts also serve as keys: ExportList compares the chosen filter with kCsvFilter to
// pick the extension.
const QString kXlsFilter = QStringLiteral("Excel files (*.xls)");
const QString kCsvFilter = QStringLiteral("CSV files (*.csv)");

}  // namespace

TDetailForm::TDetailForm(const SystemSettings& settings, EnergySource& source, const Clock& clock,
                         QWidget* parent)
    : BorderlessWindow(FrameLook{}, parent), settings_(settings), source_(source), clock_(clock) {
  setObjectName(QStringLiteral("DetailForm"));
  setAttribute(Qt::WA_DeleteOnClose);

  pnlToolBar = new QWidget(body());
  pnlToolBar->setFixedHeight(44);
  lblYear = new QLabel(pnlToolBar);
  cmbYearList = new QComboBox(pnlToolBar);
  lblMonth = new QLabel(pnlToolBar);
  cmbMonthList = new QComboBox(pnlToolBar);
  btnkWhList = new QPushButton(pnlToolBar);
  btnExport = new QPushButton(pnlToolBar);
  auto* bar = new QHBoxLayout(pnlToolBar);
  bar->setContentsMargins(8, 0, 8, 0);
  bar->addWidget(lblYear);
  bar->addWidget(cmbYearList);
  bar->addSpacing(12);
  bar->addWidget(lblMonth);
  bar->addWidget(cmbMonthList);
  bar->addSpacing(12);
  bar->addWidget(btnkWhList);
  bar->addWidget(btnExport);
  bar->addStretch();
  addMoveHandle(pnlToolBar);  // the tool bar's free space moves the window too

  DataList = new QTableWidget(body());
  DataList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DataList->horizontalHeader()->hide();
  DataList->verticalHeader()->hide();
  DataList->verticalHeader()->setDefaultSectionSize(kRowHeight);
  DataList->verticalHeader()->setMinimumSectionSize(kRowHeight);
  DataList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  DataList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The header rows and the "No." and "ID" columns stay in view.
  frozen_ = new FrozenPanes(DataList, kEnergyHeaderRows, kEnergyFixedColumns);

  auto* layout = new QVBoxLayout(body());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(pnlToolBar);
  layout->addWidget(DataList);

  // Year list: blank, then 2016 .. 2055; month list: blank, then 1 .. 12.
  cmbYearList->addItem(QString());
  for (int y = kFirstListYear; y <= kLastListYear; ++y) cmbYearList->addItem(QString::number(y));
  cmbMonthList->addItem(QString());
  for (int m = 1; m <= 12; ++m) cmbMonthList->addItem(QString::number(m));

  // Choosing the blank year blanks the month as well. Changing a list loads nothing by itself;
  // that waits for btnkWhList.
  connect(cmbYearList, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index == 0) cmbMonthList->setCurrentIndex(0);
  });
  connect(btnkWhList, &QPushButton::clicked, this, &TDetailForm::ListButton);
  connect(btnExport, &QPushButton::clicked, this, &TDetailForm::ExportList);

  // Placed inside the screen's work area with a margin of 15 pixels.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    setGeometry(screen->availableGeometry().adjusted(15, 15, -15, -15));
  SetCaptions();
}

void TDetailForm::SetCaptions() {
  setWindowTitle(LangText(settings_, Txt::EnergyList));
  lblYear->setText(LangText(settings_, Txt::Year));
  lblMonth->setText(LangText(settings_, Txt::Month));
  btnkWhList->setText(LangText(settings_, Txt::EnergyList));
  // The export writes a workbook or a comma-separated file, as the operator chooses.
  btnExport->setText(LangText(settings_, Txt::Export));
}

// Entry 0 is the blank one, so 2016 is entry 1 and 2024 is entry 9; a value outside the lists
// selects the blank. The year must be set first, because moving it to blank resets the month
// through the connection made in the constructor.
void TDetailForm::SelectLists(int year, int month) {
  cmbYearList->setCurrentIndex(
      year >= kFirstListYear && year <= kLastListYear ? year - kFirstListYear + 1 : 0);
  cmbMonthList->setCurrentIndex(month >= 1 && month <= 12 ? month : 0);
}

void TDetailForm::showEvent(QShowEvent* event) {
  BorderlessWindow::showEvent(event);
  if (!bFirstShow) return;
  // Cleared before the load, which can open a modal warning box; a further show event during that
  // time would otherwise start the first load again.
  bFirstShow = false;
  SetCaptions();
  SelectLists(ListYear, ListMonth);
  LoadDetail(ListYear, ListMonth);
}

void TDetailForm::ShowFor(int year, int month) {
  ListYear = year;
  ListMonth = month;
  // A window not yet shown is skipped here, because show() below triggers its first load in
  // showEvent. Later shows load nothing there, so this branch has to.
  if (!bFirstShow) {
    SelectLists(year, month);
    LoadDetail(year, month);
  }
  show();
  raise();
  activateWindow();
}

void TDetailForm::ListButton() {
  ListYear = cmbYearList->currentIndex() == 0 ? 0 : cmbYearList->currentText().toInt();
  ListMonth = cmbMonthList->currentIndex() == 0 ? 0 : cmbMonthList->currentText().toInt();
  LoadDetail(ListYear, ListMonth);
}

// A call that arrives during a load is dropped, not queued.
void TDetailForm::LoadDetail(int tYear, int tMonth) {
  if (bLoading) return;
  bLoading = true;
  EnergySums sums;
  QString error;
  const EnergySource::Result result =
      source_.ReadEnergy(tYear, tMonth, clock_.today().year(), &sums, &error);
  // A load that ends early clears the flag too, so the list loads again later; the table
  // keeps what it had.
  if (result != EnergySource::Ok) {
    // Reset before the box, whose exec() runs an event loop, so that a ShowFor arriving while the
    // box is open can still load.
    bLoading = false;
    warn(error);
    return;
  }
  // Before the station has judged anything the list has no health columns.
  const EnergyHealthByID health = healthOf ? healthOf() : EnergyHealthByID{};
  // table_ is replaced only after a successful read, so after a failure the exports still have the
  // earlier table.
  table_ = EnergySheet(tYear, tMonth, clock_.today().year(), sums, EnergyTextsOf(settings_),
                       health.isEmpty() ? nullptr : &health);
  ShowTable();
  bLoading = false;
}

void TDetailForm::ShowTable() {
  // clear() removes the items but not the spans, so spans of an earlier layout would otherwise
  // stay and cover cells of the new one.
  DataList->clearSpans();
  DataList->clear();
  DataList->setRowCount(table_.rows());
  DataList->setColumnCount(table_.columns());
  const QBrush fixed = palette().button();
  for (int r = 0; r < table_.rows(); ++r)
    for (int c = 0; c < table_.columns(); ++c) {
      const SheetCell& cell = table_.at(r, c);
      auto* item = new QTableWidgetItem(cell.text);
      item->setTextAlignment(cell.centred ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
      if (r < kEnergyHeaderRows || c < kEnergyFixedColumns) item->setBackground(fixed);
      DataList->setItem(r, c, item);
    }
  // Merge bounds are inclusive: rows 0 to 1 give a row span of 2.
  for (const SheetMerge& m : table_.merges)
    DataList->setSpan(m.firstRow, m.firstColumn, m.lastRow - m.firstRow + 1,
                      m.lastColumn - m.firstColumn + 1);
  // Every column fits its contents, with 4 pixels to spare. A text spanning several
  // columns does not widen its first one; one spanning rows does count (the view's own
  // sizing skips spanned cells altogether).
  const QFontMetrics metrics(DataList->font());
  for (int c = 0; c < table_.columns(); ++c) {
    int width = 0;
    for (int r = 0; r < table_.rows(); ++r)
      if (DataList->columnSpan(r, c) == 1)
        width = std::max(width, metrics.horizontalAdvance(table_.at(r, c).text));
    // A widest text of 50 pixels gives a column of 50 + 8 + 4 = 62.
    DataList->setColumnWidth(c, width + 2 * kCellPadding + 4);
  }
  // Has to come last, as it copies the widths and spans set above into the frozen views.
  frozen_->Sync();
}

void TDetailForm::ExportList() {
  QFileDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters({kXlsFilter, kCsvFilter});
  dialog.selectFile(QStringLiteral("*.xls"));
  // The overwrite question below is the station's own, with No as its default.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
    dialog.setDefaultSuffix(filter == kCsvFilter ? QStringLiteral("csv") : QStringLiteral("xls"));
  });
  // filterSelected fires only when the operator picks a filter, so the suffix for the initial one
  // is set here.
  dialog.setDefaultSuffix(QStringLiteral("xls"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  QString path = dialog.selectedFiles().constFirst();
  // A name with an extension that is not an export format keeps it and gets another: with the CSV
  // filter, "list.txt" becomes "list.txt.csv".
  if (ExportFormatOf(path) == ExportFormat::None)
    path +=
        dialog.selectedNameFilter() == kCsvFilter ? QStringLiteral(".csv") : QStringLiteral(".xls");
  // Checked only now that the name is final, since an added extension may point to a different,
  // existing file.
  if (QFileInfo::exists(path)) {
    QMessageBox box(QMessageBox::Warning, LangText(settings_, Txt::SystemMessage),
                    LangText(settings_, Txt::AskOverwrite), QMessageBox::Yes | QMessageBox::No,
                    this);
    box.setDefaultButton(QMessageBox::No);
    TranslateBoxButtons(box, settings_);
    // Closing the box without an answer counts as No.
    if (box.exec() != QMessageBox::Yes) return;
  }
  ExportTo(path);
}

void TDetailForm::warn(const QString& text) {
  QMessageBox box(QMessageBox::Warning, LangText(settings_, Txt::SystemMessage), text,
                  QMessageBox::Ok, this);
  TranslateBoxButtons(box, settings_);
  box.exec();
}

// The format follows from the path alone, not from a dialog filter. On failure the message box is
// shown first, so false is returned only after the operator has closed it.
bool TDetailForm::ExportTo(const QString& path) {
  QString error;
  if (ExportSheet(table_, path, ExportFormatOf(path), kEnergyHeaderRows, kEnergyFixedColumns,
                  &error))
    return true;
  warn(path + QStringLiteral("\n") + error);
  return false;
}

}  // namespace qzm
