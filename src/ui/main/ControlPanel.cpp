/*
 * Builds the control panel and turns its clicks, drags and key presses into commands for one
 * inverter. The chosen number is kept as text in the shared SelectionState, and selectedSlot
 * checks it against MaxInverterNum before a slot is touched. A power change by the operator runs
 * in a fixed order: remember the slot's limit, move the bars, which write the tile's value ahead
 * of the confirmation, then ask the station and put the old limit back on a refusal. The service
 * buttons that need an ID take the typed one, whatever is selected.
 */
#include "ControlPanel.h"

#include "core/TextTable.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QToolTip>
#include <QVBoxLayout>

#include "core/Texts.h"

namespace qzm {

namespace {

// The object name matters beyond debugging: ApplyCaptions finds controls by it, so renaming one
// here cuts it off from its row in the caption table.
QPushButton* Button(QWidget* parent, const char* name, const QString& text = {}) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}

QLineEdit* Edit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

// The range is set before the value because a new slider ends at 99 and would clamp 100. With a
// minimum of 1, a limit of 0 cannot be chosen, and setValue(0) lands on 1.
QSlider* Bar(QWidget* parent, const char* name) {
  auto* s = new QSlider(Qt::Horizontal, parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setRange(1, 100);
  s->setSingleStep(1);
  s->setPageStep(10);
  s->setValue(100);
  return s;
}

}  // namespace

// The references and both callbacks are used for as long as the panel lives, so what they refer to
// must outlive it. The child widgets belong to their Qt parents and need no deletion here.
ControlPanel::ControlPanel(SharedState& state, SelectionState& selection,
                           InverterCommands& commands, MessageUi& log, Dialogs& dialogs,
                           std::function<void(int)> selectSlot,
                           std::function<void(int)> refreshTile, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      state_(state),
      sel_(selection),
      commands_(commands),
      log_(log),
      dialogs_(dialogs),
      selectSlot_(std::move(selectSlot)),
      refreshTile_(std::move(refreshTile)) {
  setObjectName(QStringLiteral("ControlPanel"));
  setWindowTitle(QStringLiteral("QZM Control Panel"));

  // Selection: caption, number pad, stepping.
  pnlSelectNum = new QLabel(this);
  pnlSelectNum->setObjectName(QStringLiteral("pnlSelectNum"));
  pnlSelectNum->setStyleSheet(QStringLiteral("background: rgb(42,42,42); color: white;"));
  pnlSelectNum->setMinimumHeight(24);
  auto* pad = new QGridLayout;
  for (int d = 0; d <= 9; ++d) {
    btnNum[d] = Button(this, "btnNum", QString::number(d));
    // Replaces the shared name with btnNum0 to btnNum9, so that a lookup by name reaches a single
    // digit.
    btnNum[d]->setObjectName(QStringLiteral("btnNum%1").arg(d));
    connect(btnNum[d], &QPushButton::clicked, this, [this, d] { NumClick(d); });
    // Digits 1 to 9 fill three rows from the top: 7 gives row 6 / 3 = 2, column 6 % 3 = 0. The 0
    // is placed below, between the two stepping buttons.
    if (d > 0) pad->addWidget(btnNum[d], (d - 1) / 3, (d - 1) % 3);
  }
  btnNumPreVious = Button(this, "btnNumPreVious", QStringLiteral("<"));
  btnNumNext = Button(this, "btnNumNext", QStringLiteral(">"));
  btnClearNum = Button(this, "btnClearNum");
  pad->addWidget(btnNumPreVious, 3, 0);
  pad->addWidget(btnNum[0], 3, 1);
  pad->addWidget(btnNumNext, 3, 2);
  pad->addWidget(btnClearNum, 4, 0, 1, 3);
  connect(btnNumPreVious, &QPushButton::clicked, this, &ControlPanel::btnNumPreViousClick);
  connect(btnNumNext, &QPushButton::clicked, this, &ControlPanel::btnNumNextClick);
  connect(btnClearNum, &QPushButton::clicked, this, &ControlPanel::btnClearNumClick);

  // Switching and the power limit.
  btnInverterOn = Button(this, "btnInverterOn");
  btnInverterOff = Button(this, "btnInverterOff");
  connect(btnInverterOn, &QPushButton::clicked, this, [this] { InverterSwitch(true); });
  connect(btnInverterOff, &QPushButton::clicked, this, [this] { InverterSwitch(false); });
  PowerTrackL = Bar(this, "PowerTrackL");
  PowerTrackR = Bar(this, "PowerTrackR");
  PowerTrackR->setTickPosition(QSlider::TicksBelow);
  PowerTrackR->setTickInterval(10);
  pnlPowerAdjCaption = new QLabel(QStringLiteral("功率调节:100%"), this);
  pnlPowerAdjCaption->setObjectName(QStringLiteral("pnlPowerAdjCaption"));
  // Connected after both bars already stand at 100, so building the panel writes no limit into a
  // slot.
  connect(PowerTrackL, &QSlider::valueChanged, this, &ControlPanel::PowerTrackLChange);
  connect(PowerTrackR, &QSlider::valueChanged, this, &ControlPanel::PowerTrackRChange);
  // sliderMoved comes only from dragging, so moves made by code or by the other bar show no tip.
  connect(PowerTrackL, &QSlider::sliderMoved, this, [this](int position) {
    QToolTip::showText(QCursor::pos(), QString::number(position), PowerTrackL);
  });
  // The filter lets the panel see the mouse press before the bar moves, which is when the old
  // limit can still be read.
  PowerTrackL->installEventFilter(this);
  PowerTrackR->installEventFilter(this);

  auto* onOff = new QHBoxLayout;
  onOff->addWidget(btnInverterOn);
  onOff->addWidget(btnInverterOff);
  auto* control = new QVBoxLayout;
  control->addLayout(onOff);
  control->addWidget(pnlPowerAdjCaption);
  control->addWidget(PowerTrackL);
  control->addWidget(PowerTrackR);
  control->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addLayout(pad);
  top->addLayout(control, 1);

  // Identity and service operations.
  auto* service = new QGroupBox(this);
  service->setObjectName(QStringLiteral("pnlService"));
  // No length limit: a field would cut a longer ID to one the link then writes; the whole text
  // goes to the station's check instead.
  edtModemID = Edit(service, "edtModemID1");
  edtInverterID = Edit(service, "edtInverterID");
  // The object name differs from the member: a search by name has to use Edit1, as it has to use
  // edtModemID1 for the modem field.
  edtRawCommand = Edit(service, "Edit1");
  btnGetModemID = Button(service, "btnGetModemID", QStringLiteral("Get Modem ID"));
  btnSetModemID = Button(service, "btnSetModemID", QStringLiteral("Set Modem ID"));
  btnGetInverterID = Button(service, "btnGetInverterID", QStringLiteral("Get Inverter ID"));
  btnSetInverterID = Button(service, "btnSetInverterID", QStringLiteral("Set Inverter ID"));
  btnInitialize = Button(service, "btnInitialize", QStringLiteral("Initialize Inverter"));
  btnGetChartData = Button(service, "btnGetChartData", QStringLiteral("Get Chart Data"));
  btnSend = Button(service, "btnSend", QStringLiteral("发送"));
  lblControlInfo = new QLabel(service);
  lblControlInfo->setObjectName(QStringLiteral("lblControlInfo"));
  lblControlInfo->setWordWrap(true);
  lblControlInfo->setMinimumHeight(36);
  lblControlInfo->setStyleSheet(QStringLiteral("color: rgb(0,64,128);"));
  auto* grid = new QGridLayout(service);
  grid->addWidget(new QLabel(QStringLiteral("Modem ID:"), service), 0, 0);
  grid->addWidget(edtModemID, 0, 1);
  grid->addWidget(btnGetModemID, 0, 2);
  grid->addWidget(btnSetModemID, 0, 3);
  grid->addWidget(new QLabel(QStringLiteral("Inverter ID:"), service), 1, 0);
  grid->addWidget(edtInverterID, 1, 1);
  grid->addWidget(btnGetInverterID, 1, 2);
  grid->addWidget(btnSetInverterID, 1, 3);
  grid->addWidget(btnInitialize, 2, 2);
  grid->addWidget(btnGetChartData, 2, 3);
  grid->addWidget(edtRawCommand, 3, 0, 1, 3);
  grid->addWidget(btnSend, 3, 3);
  grid->addWidget(lblControlInfo, 4, 0, 1, 4);
  connect(btnGetModemID, &QPushButton::clicked, this, &ControlPanel::btnGetModemIDClick);
  connect(btnSetModemID, &QPushButton::clicked, this, &ControlPanel::btnSetModemIDClick);
  connect(btnGetInverterID, &QPushButton::clicked, this, &ControlPanel::btnGetInverterIDClick);
  connect(btnSetInverterID, &QPushButton::clicked, this, &ControlPanel::btnSetInverterIDClick);
  connect(btnInitialize, &QPushButton::clicked, this, &ControlPanel::btnInitializeClick);
  connect(btnGetChartData, &QPushButton::clicked, this, &ControlPanel::btnGetChartDataClick);
  connect(btnSend, &QPushButton::clicked, this, &ControlPanel::btnSendClick);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pnlSelectNum);
  layout->addLayout(top);
  layout->addWidget(service);

  // Must come last: the captions are applied to children found by name, so they all have to exist
  // by now.
  IniUILanguage();
}

void ControlPanel::IniUILanguage() {
  // The table pass goes first; the two captions below contain a current value and are put together
  // again after it.
  ApplyCaptions(*this, MainCaptionTable(), state_);
  showNumber();
  if (PowerTrackL) powerCaption(PowerTrackL->value());  // "Power Adj.:" in the new language
}

// Returns 0 for an empty text, a typed 0, or a number above MaxInverterNum, for example one left
// over after the plant became smaller. Callers test for 0 before they use state_.slot.
int ControlPanel::selectedSlot() const {
  bool ok = false;
  const int v = sel_.CurSelNum.toInt(&ok);
  return ok && v >= 1 && v <= state_.MaxInverterNum ? v : 0;
}

QString ControlPanel::selectedId() const {
  const int v = selectedSlot();
  return v ? state_.slot(v).InverterID : QString();
}

void ControlPanel::showNumber() {
  pnlSelectNum->setText(LangText(state_, Txt::SelectedNumber) + sel_.CurSelNum);
}

void ControlPanel::SetSelectionCaption(const QString& text) {
  pnlSelectNum->setText(text);
}

// Appends the digit to the number so far and selects the result at once. With 24 inverters, 2 then
// 4 selects slot 2 and then 24, while 2 then 5 is refused with a log line and leaves 2 standing. A
// leading 0 is accepted and selects nothing; a 5 after it makes 05, which is slot 5.
void ControlPanel::NumClick(int digit) {
  if (state_.MaxInverterNum == 0) {
    sel_.CurSelNum.clear();
    showNumber();
    return;
  }
  const QString d = QString::number(digit);
  if (!sel_.CurSelNum.isEmpty()) {
    const QString candidate = sel_.CurSelNum + d;
    if (candidate.toInt() > state_.MaxInverterNum) {
      log_.AddStatusLog(LangText(state_, Txt::NumberTooLarge));
      return;
    }
    sel_.CurSelNum = candidate;
  } else {
    // A first digit beyond the last slot is ignored without a log line, unlike a number that grows
    // too large.
    if (digit > state_.MaxInverterNum) return;
    sel_.CurSelNum = d;
  }
  showNumber();
  selectSlot_(sel_.CurSelNum.toInt());
}

// Steps within 1 to MaxInverterNum without wrapping. At either end the number stays, but the slot
// is still selected again; with no number entered nothing happens.
void ControlPanel::step(int delta) {
  if (state_.MaxInverterNum == 0) {
    sel_.CurSelNum.clear();
    return;
  }
  if (sel_.CurSelNum.isEmpty()) return;
  const int v = sel_.CurSelNum.toInt();
  if ((delta > 0 && v < state_.MaxInverterNum) || (delta < 0 && v > 1))
    sel_.CurSelNum = QString::number(v + delta);
  showNumber();
  selectSlot_(sel_.CurSelNum.toInt());
}

void ControlPanel::btnClearNumClick() {
  sel_.CurSelNum.clear();
  showNumber();
  // Number and ID are both emptied before the callback, so a selection handler that reads them
  // finds neither.
  sel_.CurSelMIID.clear();
  selectSlot_(0);
}

void ControlPanel::InverterSwitch(bool on) {
  const CommandOutcome outcome = commands_.switchInverter(selectedId(), on);
  // No number entered: nothing to switch, and nothing to say.
  if (outcome == CommandOutcome::Queued || outcome == CommandOutcome::Invalid) return;
  if (outcome == CommandOutcome::NotConnected)
    dialogs_.ShowBox(LangText(state_, Txt::SystemMessage), LangText(state_, Txt::NotOnline),
                     BoxIcon::Warning);
  else
    lblControlInfo->setText(notSent(1088, outcome));
}

QString ControlPanel::notSent(int sentence, CommandOutcome outcome) const {
  return TextTable::fill(LangText(state_, sentence),
                         {{QStringLiteral("r%"), CommandOutcomeText(outcome, state_)}});
}

void ControlPanel::powerCaption(int position) {
  pnlPowerAdjCaption->setText(LangText(state_, Txt::PowerAdjust) + QString::number(position) +
                              QLatin1Char('%'));
}

// The bars mirror each other without looping, because setValue emits nothing when the value is
// unchanged. Moving the left bar to 40 sets the right one to 40, whose handler sets the left to 40
// again, and there it ends.
void ControlPanel::PowerTrackLChange(int position) {
  PowerTrackR->setValue(position);
  powerCaption(position);
}

// Moves of either bar arrive here, so the slot's value is written in this handler alone.
// bPowerBarPreset marks moves that only display a limit and must not be stored as a new one.
void ControlPanel::PowerTrackRChange(int position) {
  PowerTrackL->setValue(position);
  powerCaption(position);
  // The tile's limit gauge follows the bar before the inverter confirms.
  const int v = selectedSlot();
  if (v && !sel_.bPowerBarPreset) {
    state_.slot(v).PowerTrack = position;
    refreshTile_(v);
  }
}

// Setting one bar is enough, the other follows. Unless bPowerBarPreset is set, a changed position
// is also written into the selected slot.
void ControlPanel::MoveBars(int percent) {
  PowerTrackR->setValue(percent);
}

void ControlPanel::PowerBarPressed() {
  sel_.bPowerBarPreset = false;
  sel_.bPowerBarHeld = true;
  rememberLimit();
}

// What the inverter has, before the bars move its tile's gauge ahead of the confirmation.
void ControlPanel::rememberLimit() {
  const int v = selectedSlot();
  // Only the first call of an adjustment stores the limit. With slot 5 at 80 and three steps up to
  // 83, the later calls find limitSlot_ already 5 and keep 80, not the 81 or 82 the bars have
  // since written.
  if (v && limitSlot_ != v) {
    limitSlot_ = v;
    limitHeld_ = state_.slot(v).PowerTrack;
  }
}

CommandOutcome ControlPanel::PowerBarReleased() {
  // Set here as well because the keyboard path arrives without a mouse press. Within this class
  // only a queued limit clears it, so after a refusal the bars still count as held.
  sel_.bPowerBarHeld = true;
  const int v = selectedSlot();
  const CommandOutcome outcome = commands_.limitPower(selectedId(), PowerTrackL->value());
  if (outcome == CommandOutcome::Queued) {
    sel_.bPowerBarHeld = false;
  } else if (v) {
    // Nothing goes out: the tile and the panel show the limit the inverter still has, and the
    // info line says why.
    if (limitSlot_ == v) {
      // Runs only if the remembered limit belongs to the slot selected now; after a change of
      // selection it would be another inverter's value.
      state_.slot(v).PowerTrack = limitHeld_;
      refreshTile_(v);
    }
    lblControlInfo->setText(notSent(1087, outcome));
  }
  // Cleared after the restore, so the next adjustment remembers the slot's limit afresh.
  limitSlot_ = 0;
  return outcome;
}

// The old limit is remembered before setValue, since the bar's handler overwrites it in the slot.
// At 100 or 1 the key still counts as handled, but no adjustment is marked, so releasing Ctrl
// sends nothing on its account.
bool ControlPanel::KeyAdjust(int key) {
  const int p = PowerTrackR->value();
  rememberLimit();
  if (key == Qt::Key_Right || key == Qt::Key_Up) {
    if (p < 100) {
      PowerTrackR->setValue(p + 1);
      sel_.bPowerKeyAdjust = true;
    }
    return true;
  }
  if (key == Qt::Key_Left || key == Qt::Key_Down) {
    if (p > 1) {
      PowerTrackR->setValue(p - 1);
      sel_.bPowerKeyAdjust = true;
    }
    return true;
  }
  return false;
}

// While bPowerKeyAdjust stays set, the next release of Ctrl tries again with the position the bars
// have then.
void ControlPanel::KeyAdjustDone() {
  if (!sel_.bPowerKeyAdjust) return;
  // Refused for the link, the hours or the station, the adjustment stays pending: the bars stay
  // where the keys put them until a limit goes out.
  const CommandOutcome outcome = PowerBarReleased();
  if (outcome == CommandOutcome::Queued || outcome == CommandOutcome::Invalid)
    sel_.bPowerKeyAdjust = false;
}

// A press is only noted and then goes on to the bar as usual. A release is handed to the bar's
// event function directly, which bypasses this filter, so the limit sent is the final position;
// returning its result keeps a handled release from being delivered twice.
bool ControlPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PowerTrackL || watched == PowerTrackR) {
    if (event->type() == QEvent::MouseButtonPress) PowerBarPressed();
    if (event->type() == QEvent::MouseButtonRelease) {
      // Let the bar take its new position first.
      const bool handled = static_cast<QSlider*>(watched)->event(event);
      PowerBarReleased();
      return handled;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ControlPanel::btnSendClick() {
  commands_.sendRaw(edtRawCommand->text());
}

// The link has said why an ID was refused; its field gets the focus for a correction, and a
// written ID's field for the next one.
void ControlPanel::btnSetModemIDClick() {
  const CommandOutcome outcome = commands_.setModemId(edtModemID->text());
  if (outcome == CommandOutcome::Invalid || outcome == CommandOutcome::Queued)
    edtModemID->setFocus();
}

void ControlPanel::btnSetInverterIDClick() {
  const CommandOutcome outcome = commands_.setInverterId(edtInverterID->text());
  if (outcome == CommandOutcome::Invalid || outcome == CommandOutcome::Queued)
    edtInverterID->setFocus();
}

// Works on the typed ID, not on the selected slot. Focus moves only for an invalid ID; a queued
// command leaves it where it is.
void ControlPanel::btnInitializeClick() {
  if (commands_.initializeInverter(edtInverterID->text()) == CommandOutcome::Invalid)
    edtInverterID->setFocus();
}

void ControlPanel::btnGetChartDataClick() {
  if (commands_.getChartData(edtInverterID->text()) == CommandOutcome::Invalid)
    edtInverterID->setFocus();
}

}  // namespace qzm
