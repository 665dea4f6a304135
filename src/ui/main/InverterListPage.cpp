/*
 * Builds the setup page for the modem ID and the inverter list, and turns what is typed, pasted or
 * toggled into entries for the station. The table cells are the working copy: typed IDs pass
 * through validateID and pasted text through PasteIDs, and btnSaveConnectClick hands the rows to
 * setup_ once each filled one has been checked. btnCancelListClick goes the other way and refills
 * the cells from the stored list. Code that writes cells uses setCellText or raises filling_, so
 * the itemChanged handler does not react to the page's own changes.
 */
#include "InverterListPage.h"

#include "core/TextTable.h"

#include "core/Calibration.h"
#include "core/InverterList.h"
#include "core/PastedIDs.h"
#include "core/Texts.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace qzm {

namespace {

// Lets the table watch the keys of every cell editor it opens.
class WatchedEditors : public QStyledItemDelegate {
 public:
  // The watcher is also the parent, so the delegate lives as long as the table it reports to.
  explicit WatchedEditors(QObject* watcher) : QStyledItemDelegate(watcher), watcher_(watcher) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The filter sends the editor's key events through InverterIDTable::eventFilter before the
    // editor gets them.
    if (editor) editor->installEventFilter(watcher_);
    return editor;
  }

 private:
  QObject* watcher_;
};

// The patrol column keeps "Yes" and "No" as its data, which the save reads, and shows them in
// the current language.
class PatrolWords : public WatchedEditors {
 public:
  PatrolWords(QObject* watcher, const SharedState& state)
      : WatchedEditors(watcher), state_(state) {}
  QString displayText(const QVariant& value, const QLocale& locale) const override {
    const QString text = value.toString();
    if (text == QLatin1String("Yes")) return LangText(state_, Txt::Yes);
    if (text == QLatin1String("No")) return LangText(state_, Txt::No);
    // Anything else, such as the blank of an empty row, is shown as it stands.
    return QStyledItemDelegate::displayText(value, locale);
  }

 private:
  const SharedState& state_;
};

}  // namespace

InverterIDTable::InverterIDTable(int rows, int columns, QWidget* parent)
    : QTableWidget(rows, columns, parent) {
  // Serves the columns that have no delegate of their own; the page gives the patrol column a
  // separate one.
  setItemDelegate(new WatchedEditors(this));
}

// A cell editor holds one line: a pasted list closes it unchanged and is taken as a list.
bool InverterIDTable::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
    const QString text = QGuiApplication::clipboard()->text();
    // Text without a line break is left to the editor, which inserts it at the cursor as usual.
    if (auto* editor = qobject_cast<QWidget*>(watched);
        editor && text.contains(QLatin1Char('\n'))) {
      closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
      emit pasteRequested(text);
      return true;
    }
  }
  return QTableWidget::eventFilter(watched, event);
}

void InverterIDTable::moveDown() {
  // Enter moves down within the ID column and stops at the last row; in other columns it does
  // nothing.
  if (currentColumn() == InverterListPage::kColID && currentRow() < rowCount() - 1)
    setCurrentCell(currentRow() + 1, InverterListPage::kColID);
}

// Enter reaches the view also while a cell is being edited (the editor ignores it). The
// delegate has then queued the commit of that editor, so the move waits for it: moving at once
// would close the editor first and leave the queued commit without one.
void InverterIDTable::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (state() == EditingState)
      QMetaObject::invokeMethod(this, &InverterIDTable::moveDown, Qt::QueuedConnection);
    else
      moveDown();
    return;
  }
  // With no editor open, even a single line is handled as a list, so it goes through the same
  // checks as a long paste.
  if (event->matches(QKeySequence::Paste)) {
    emit pasteRequested(QGuiApplication::clipboard()->text());
    return;
  }
  QTableWidget::keyPressEvent(event);
}

namespace {

QToolButton* toolButton(QWidget* parent, const char* name, const char* text, const char* hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(QString::fromLatin1(text));
  b->setToolTip(QString::fromLatin1(hint));
  return b;
}

QPushButton* button(QWidget* parent, const char* name) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

}  // namespace

InverterListPage::InverterListPage(SharedState& state, LinkControl& link, SetupActions& setup,
                                   MessageUi& ui, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), state_(state), link_(link), setup_(setup), ui_(ui), dialogs_(dialogs) {
  tabInverterList = new QTabWidget(this);
  tabInverterList->setObjectName(QStringLiteral("RzPageControl6"));
  auto* page = new QWidget;
  tabInverterList->addTab(page, QString());

  auto* lblHint = new QLabel(page);
  lblHint->setObjectName(QStringLiteral("Label2"));
  lblHint->setWordWrap(true);
  auto* lblModemID = new QLabel(page);
  lblModemID->setObjectName(QStringLiteral("Label6"));
  edtModemID = new QLineEdit(page);
  edtModemID->setObjectName(QStringLiteral("edtModemID"));
  edtModemID->setMaxLength(8);
  // The field is typed in upper case.
  connect(edtModemID, &QLineEdit::textEdited, this, [this](const QString& text) {
    // setText moves the cursor to the end, so its place is put back, or typing in the middle of
    // the ID would jump. setText does not emit textEdited, so the handler does not call itself.
    const int pos = edtModemID->cursorPosition();
    edtModemID->setText(text.toUpper());
    edtModemID->setCursorPosition(pos);
  });
  auto* lblList = new QLabel(page);
  lblList->setObjectName(QStringLiteral("Label22"));

  InverterIDList = new InverterIDTable(kRows, kColumns, page);
  InverterIDList->setObjectName(QStringLiteral("InverterIDList"));
  InverterIDList->setItemDelegateForColumn(kColPatrol, new PatrolWords(InverterIDList, state_));
  InverterIDList->verticalHeader()->hide();
  InverterIDList->setSelectionMode(QAbstractItemView::SingleSelection);
  InverterIDList->setEditTriggers(QAbstractItemView::DoubleClicked |
                                  QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
  const int widths[kColumns] = {91, 91, 94, 122, 90};
  for (int c = 0; c < kColumns; ++c) InverterIDList->setColumnWidth(c, widths[c]);
  InverterIDList->verticalHeader()->setDefaultSectionSize(20);
  // Filling the table emits itemChanged for the new items. The flag keeps the handler from
  // checking them as if they had been typed.
  filling_ = true;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      auto* item = new QTableWidgetItem;
      item->setTextAlignment(Qt::AlignCenter);
      // The operator types the ID and the group. The model follows from the ID, and patrol is
      // switched by double-click or by the two select buttons.
      if (c != kColID && c != kColGroup) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      if (c == kColNo) item->setBackground(QColor(224, 224, 224));
      InverterIDList->setItem(r, c, item);
    }
    InverterIDList->item(r, kColNo)->setText(QString::number(r + 1));
  }
  filling_ = false;
  connect(InverterIDList, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // Without the filling_ test, the cells written by validateID would start this handler again.
    if (filling_ || item->column() != kColID) return;
    // Qt counts table rows from 0; this page's own methods count them from 1, like the No. column.
    const int row = item->row() + 1;
    const QString typed = item->text().trimmed().toUpper();
    // Looked up before validateID runs, because that call empties the row when it finds a
    // duplicate.
    const int other = otherRowWith(typed, row);
    // An entry that is not a duplicate also removes the note left by an earlier one.
    if (validateID(row) != IdCheck::Duplicate) return showNote({});
    ui_.AddStatusLog(LangText(state_, Txt::DuplicateId));
    // Clearing a cell also counts as a duplicate of the empty rows; only a real one is named.
    if (!typed.isEmpty())
      showNote({QStringLiteral("No.%1  %2: %3")
                    .arg(other)
                    .arg(typed, LangText(state_, Txt::DuplicateId))});
  });
  connect(InverterIDList, &InverterIDTable::pasteRequested, this, &InverterListPage::PasteIDs);
  // Patrol cells are not editable, so a double-click there opens no editor and is free to switch
  // the value.
  connect(InverterIDList, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
    if (col == kColPatrol) TogglePatrol(row + 1);
  });

  btnDeleteRow = toolButton(page, "AdvGlowButton1", "X", "Delete");
  btnClearList = toolButton(page, "AdvGlowButton2", "C", "Clear");
  btnUnselectAll = toolButton(page, "AdvGlowButton7", "UA", "Unselect All");
  btnSelectAll = toolButton(page, "AdvGlowButton8", "SA", "Select All");
  connect(btnDeleteRow, &QToolButton::clicked, this, &InverterListPage::DeleteRow);
  connect(btnClearList, &QToolButton::clicked, this, &InverterListPage::ClearList);
  connect(btnUnselectAll, &QToolButton::clicked, this, [this] { SetAllPatrol(false); });
  connect(btnSelectAll, &QToolButton::clicked, this, [this] { SetAllPatrol(true); });

  btnSaveConnect = button(page, "btnSaveConnect");
  btnDisconnect = button(page, "btnDisconnect");
  btnCancelList = button(page, "btnCancel1");
  connect(btnSaveConnect, &QPushButton::clicked, this, &InverterListPage::btnSaveConnectClick);
  connect(btnDisconnect, &QPushButton::clicked, this, &InverterListPage::btnDisconnectClick);
  connect(btnCancelList, &QPushButton::clicked, this, &InverterListPage::btnCancelListClick);
  btnSearchModemID = button(page, "btnSearchModemID");
  connect(btnSearchModemID, &QPushButton::clicked, this, [this] { setup_.searchModemId(); });

  auto* modemRow = new QHBoxLayout;
  modemRow->addWidget(lblModemID);
  modemRow->addWidget(edtModemID);
  modemRow->addWidget(btnSearchModemID);
  modemRow->addStretch(1);
  auto* tools = new QHBoxLayout;
  tools->addWidget(lblList, 1);
  for (QToolButton* b : {btnDeleteRow, btnClearList, btnUnselectAll, btnSelectAll})
    tools->addWidget(b);
  auto* actionsRow = new QHBoxLayout;
  actionsRow->addWidget(btnSaveConnect);
  actionsRow->addWidget(btnDisconnect);
  actionsRow->addWidget(btnCancelList);
  actionsRow->addStretch(1);
  auto* column = new QVBoxLayout(page);
  column->addWidget(lblHint);
  column->addLayout(modemRow);
  column->addLayout(tools);
  column->addWidget(InverterIDList, 1);
  lblListNote = new QLabel(page);
  lblListNote->setObjectName(QStringLiteral("lblListNote"));
  lblListNote->setWordWrap(true);
  lblListNote->setStyleSheet(QStringLiteral("color: #c00000;"));
  lblListNote->hide();
  column->addWidget(lblListNote);
  column->addLayout(actionsRow);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(tabInverterList);
  IniUILanguage();
}

QString InverterListPage::cellText(int row, int col) const {
  // Takes a row counted from 1. A cell without an item reads as empty.
  const QTableWidgetItem* item = InverterIDList->item(row - 1, col);
  return item ? item->text() : QString();
}

void InverterListPage::setCellText(int row, int col, const QString& text) {
  // The earlier value is restored instead of false, so a call made while the caller holds the
  // flag, as in DeleteRow, does not drop it too soon. The cell must already have its item.
  const bool was = filling_;
  filling_ = true;
  InverterIDList->item(row - 1, col)->setText(text);
  filling_ = was;
}

void InverterListPage::SetHeaderTexts() {
  // The labels are assigned by position, so their order has to match the column numbers.
  InverterIDList->setHorizontalHeaderLabels(
      {LangText(state_, Txt::RowNumber), LangText(state_, Txt::Model),
       LangText(state_, Txt::Patrolling), LangText(state_, Txt::Id),
       LangText(state_, Txt::InverterGroup)});
}

// Gives the first other row holding the ID, or 0 if there is none. The comparison expects id
// trimmed and in upper case. An empty id matches the first other empty row.
int InverterListPage::otherRowWith(const QString& id, int row) const {
  for (int i = 1; i <= kRows; ++i)
    if (i != row && cellText(i, kColID).trimmed().toUpper() == id) return i;
  return 0;
}

InverterListPage::IdCheck InverterListPage::validateID(int row) {
  const QString text = cellText(row, kColID).trimmed().toUpper();
  if (otherRowWith(text, row)) {
    // The row just edited is the one that gives way: it loses everything but its number, and the
    // row that had the ID before stays. Emptying an ID cell while other rows are empty takes this
    // path too, which also clears the row's model, patrol and group.
    for (int c = kColModel; c < kColumns; ++c) setCellText(row, c, QString());
    return IdCheck::Duplicate;
  }
  // An invalid ID stays in the cell so that it can be corrected; saving is refused until it is.
  if (!IsValidInverterID(text)) return IdCheck::KeptAsTyped;
  setCellText(row, kColID, text);
  setCellText(row, kColModel, ModelName(ModelOfID(text)));
  // An accepted ID turns patrolling on, even if the row had it switched off before.
  setCellText(row, kColPatrol, QStringLiteral("Yes"));
  return IdCheck::Accepted;
}

void InverterListPage::PasteIDs(const QString& text) {
  std::vector<QString> column;
  column.reserve(kRows);
  // Hands over a copy of the ID column, so the placing can take the IDs already listed into
  // account while the table stays untouched until the results are applied below.
  for (int r = 1; r <= kRows; ++r) column.push_back(cellText(r, kColID));
  // Placing starts at the current row. With no current cell Qt reports -1, which becomes row 1.
  const PastedList pasted =
      PlacePastedIDs(text, std::move(column), std::max(InverterIDList->currentRow(), 0) + 1);
  QStringList bad;
  int beyond = 0;  // lines past the last row: not invalid, just no room
  for (const PastedID& p : pasted.lines) {
    switch (p.kind) {
      case PastedID::Duplicate:
        // The last two texts go into one arg call, which fills both in a single pass. A "%3"
        // inside the pasted line is therefore not taken for a placeholder.
        bad << QStringLiteral("No.%1  %2: %3")
                   .arg(p.row)
                   .arg(p.line, LangText(state_, Txt::DuplicateId));
        break;
      case PastedID::NoRoom:
        ++beyond;
        break;
      case PastedID::Accepted:
        setCellText(p.row, kColID, p.id);
        setCellText(p.row, kColModel, ModelName(ModelOfID(p.id)));
        setCellText(p.row, kColPatrol, QStringLiteral("Yes"));
        break;
      case PastedID::Invalid:
        // The refused line is written into its row, so the operator sees where it landed and can
        // correct it there. Model and patrol are blanked because they would belong to the ID that
        // stood there before.
        setCellText(p.row, kColID, p.line);
        for (int c : {kColModel, kColPatrol}) setCellText(p.row, c, QString());
        bad << QStringLiteral("No.%1  %2: %3")
                   .arg(p.row)
                   .arg(p.line, LangText(state_, Txt::BadIdList));
        break;
    }
  }
  const int row = pasted.nextRow;
  // nextRow counts from 1 and is held to the last row, so a paste that fills the table still
  // leaves a valid current cell.
  InverterIDList->setCurrentCell(std::min(row, kRows) - 1, kColID);
  // A long paste names its first problems and counts the rest, so the box and the note under
  // the grid keep a size that fits the screen.
  if (bad.size() > kShownProblems) {
    // One line of the limit is given to the count itself. If the limit were 5, 8 problems would
    // show 4 by name and a last line counting the other 4.
    const qsizetype rest = bad.size() - (kShownProblems - 1);
    bad = bad.mid(0, kShownProblems - 1);
    bad << TextTable::fill(LangText(state_, Txt::AndMore),
                           {{QStringLiteral("n%"), QString::number(rest)}});
  }
  // Added after the shortening, so the number of lines that found no room is never cut away.
  if (beyond > 0)
    bad << TextTable::fill(LangText(state_, Txt::LinesBeyondLimit),
                           {{QStringLiteral("n%"), QString::number(beyond)},
                            {QStringLiteral("m%"), QString::number(kRows)}});
  showNote(bad);
  if (!bad.isEmpty())
    dialogs_.ShowBox(LangText(state_, Txt::Warning), bad.join(QLatin1Char('\n')), BoxIcon::Warning);
}

// An empty list hides the label, which is how callers clear an old note.
void InverterListPage::showNote(const QStringList& lines) {
  lblListNote->setText(lines.join(QLatin1Char('\n')));
  lblListNote->setVisible(!lines.isEmpty());
}

void InverterListPage::TogglePatrol(int row) {
  // A row without an ID has nothing to patrol, so its cell is blanked instead of switched.
  if (cellText(row, kColID).isEmpty()) {
    setCellText(row, kColPatrol, QString());
    return;
  }
  setCellText(row, kColPatrol,
              cellText(row, kColPatrol) == QLatin1String("Yes") ? QStringLiteral("No")
                                                                : QStringLiteral("Yes"));
}

void InverterListPage::DeleteRow() {
  const int current = InverterIDList->currentRow();
  // Without a current row there is nothing to delete.
  if (InverterIDList->rowCount() <= 1 || current < 0) return;
  filling_ = true;
  InverterIDList->removeRow(current);
  // A blank row at the end replaces the removed one. The table must keep kRows rows, since the
  // loops here run to kRows and setCellText expects an item in each cell.
  InverterIDList->insertRow(kRows - 1);
  for (int c = 0; c < kColumns; ++c) {
    auto* item = new QTableWidgetItem;
    item->setTextAlignment(Qt::AlignCenter);
    // The new items need the same alignment, flags and number background as those made in the
    // constructor; a change there has to be repeated here.
    if (c != kColID && c != kColGroup) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (c == kColNo) item->setBackground(QColor(224, 224, 224));
    InverterIDList->setItem(kRows - 1, c, item);
  }
  // The rows below have moved up with their old numbers: after row 3 is deleted, the former row 4
  // still says 4 until this loop.
  for (int r = 1; r <= kRows; ++r) setCellText(r, kColNo, QString::number(r));
  filling_ = false;
}

// Empties the cells on screen and keeps the row numbers. The stored list is not touched, so
// cancelling brings it back.
void InverterListPage::ClearList() {
  for (int r = 1; r <= kRows; ++r)
    for (int c = kColModel; c < kColumns; ++c) setCellText(r, c, QString());
}

void InverterListPage::SetAllPatrol(bool on) {
  for (int r = 1; r <= kRows; ++r)
    if (!cellText(r, kColID).isEmpty())
      setCellText(r, kColPatrol, on ? QStringLiteral("Yes") : QStringLiteral("No"));
}

void InverterListPage::FillFromInverterTable() {
  // Clearing first removes rows past the end of a shorter stored list.
  ClearList();
  // Slot i goes to row i without validation. The number of inverters must not exceed kRows,
  // because setCellText does not check that the row exists.
  for (int i = 1; i <= state_.MaxInverterNum; ++i) {
    const InverterSlot& s = state_.slot(i);
    setCellText(i, kColModel, ModelName(ModelOfID(s.InverterID)));
    setCellText(i, kColPatrol, s.PatrolFlag ? QStringLiteral("Yes") : QStringLiteral("No"));
    setCellText(i, kColID, s.InverterID);
    setCellText(i, kColGroup, s.Group);
  }
}

void InverterListPage::btnCancelListClick() {
  showNote({});
  edtModemID->setText(state_.ModemID);
  // The port list is optional here. A port it does not contain gives index -1, which leaves no
  // port selected.
  if (portList_) portList_->setCurrentIndex(portList_->findText(state_.ModemPort));
  FillFromInverterTable();
  // The stored list begins at the first row: left where the operator (or a refused save)
  // scrolled it, the table would show a screen of empty rows.
  InverterIDList->scrollToTop();
  InverterIDList->horizontalScrollBar()->setValue(0);
}

void InverterListPage::btnDisconnectClick() {
  if (link_.isConnected()) link_.disconnect();
}

// Shows the box first and then moves the focus to the field to correct. The result is always
// false.
bool InverterListPage::fail(int captionText, const QString& text, QWidget* focus) {
  dialogs_.ShowBox(LangText(state_, captionText), text, BoxIcon::Warning);
  if (focus) focus->setFocus();
  return false;
}

void InverterListPage::btnSaveConnectClick() {
  const int kError = Txt::Error;
  const QString modemID = edtModemID->text().trimmed();
  // The checks run from the modem ID to the single rows, and the first failure ends the save with
  // nothing handed to setup_.
  if (modemID.isEmpty() || !IsValidModemID(modemID))
    return void(fail(kError, LangText(state_, Txt::BadModemId), edtModemID));
  edtModemID->setText(modemID.toUpper());

  bool any = false;
  for (int r = 1; r <= kRows && !any; ++r) any = !cellText(r, kColID).isEmpty();
  if (!any) return void(fail(kError, LangText(state_, Txt::BadIdList), InverterIDList));
  showNote({});

  std::vector<InverterListEntry> entries;
  for (int r = 1; r <= kRows; ++r) {
    const QString id = cellText(r, kColID).trimmed();
    // Gaps close up on saving: rows 1, 2 and 5 become the first three entries.
    if (id.isEmpty()) continue;
    if (!IsValidInverterID(id)) {
      // Brings the refused row to the top of the view, so the line number named in the message can
      // be seen behind it.
      InverterIDList->scrollToItem(InverterIDList->item(r - 1, kColNo),
                                   QAbstractItemView::PositionAtTop);
      return void(
          fail(kError, LangText(state_, Txt::BadIdAtLine) + QString::number(r), InverterIDList));
    }
    // Patrolling is on unless the cell says "No", so a blank counts as on. The group is cut to 40
    // characters.
    entries.push_back({id.toUpper(), cellText(r, kColPatrol).trimmed() != QLatin1String("No"),
                       cellText(r, kColGroup).trimmed().left(40)});
  }

  const ListSaveResult saved = setup_.saveInverterListAndConnect(modemID.toUpper(), entries);
  // After a failed save the table keeps what was entered, so the operator can try again without
  // retyping.
  if (!saved.saved) {
    ui_.AddStatusLog(LangText(state_, Txt::ListSaveFailed), LogColour::Red);
    dialogs_.ShowBox(LangText(state_, Txt::Error),
                     LangText(state_, Txt::ListSaveFailed) + QLatin1Char('\n') + saved.error,
                     BoxIcon::Error);
    return;
  }
  // The list has been saved in this case; the box only warns that settings are still missing.
  if (saved.settingsMissing) {
    dialogs_.ShowBox(LangText(state_, Txt::Warning), LangText(state_, Txt::NotInitialised),
                     BoxIcon::Warning);
  }
}

}  // namespace qzm
