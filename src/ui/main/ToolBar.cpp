/*
 * Builds the main window's tool bar and turns the states handed to its setters into a lamp, labels
 * and a busy animation. The setters for link, recording, notice and task state store their values
 * first; showTasks, ShowLinkState and showRecording then draw from what is stored, so a language
 * change can redraw the same state in new wording. The link state rests on connected_,
 * reconnecting_ and lostSince_ together, an invalid lostSince_ meaning that no loss is recorded.
 * Task changes are drawn through a delayed refresh, the others at once.
 */
#include "ToolBar.h"

#include "BusyAnimation.h"
#include "ConnectingPanel.h"
#include "PortLamp.h"
#include "core/TextTable.h"
#include "core/Texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace qzm {

namespace {

constexpr int kHeight = 40;
const QColor kLinkStateColour(230, 230, 230);
const QColor kNoticeColour(255, 170, 60);  // the viewer's history notice

QLabel* Label(QWidget* parent, const char* name, int pixelSize, const QColor& colour) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  QFont f = l->font();
  f.setPixelSize(pixelSize);
  l->setFont(f);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, colour);
  l->setPalette(pal);
  return l;
}

// The caption starts empty and the menu owns the action; the object name identifies it until then.
QAction* Entry(QMenu* menu, const char* name) {
  QAction* a = menu->addAction(QString());
  a->setObjectName(QString::fromLatin1(name));
  return a;
}

}  // namespace

// The labels and the animation must exist before the closing showTasks and ShowLinkState calls,
// which write to them at once.
ToolBar::ToolBar(const SharedState& state, ConnectingPanel& connecting, QWidget* parent)
    : QWidget(parent), state_(state), connecting_(connecting) {
  setObjectName(QStringLiteral("pnlTop1"));
  setFixedHeight(kHeight);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(98, 98, 98));
  setPalette(pal);

  iPortStatus = new PortLamp(this);
  iPortStatus->setToolTip(QStringLiteral("双击连接/断开 Double-click: connect or disconnect"));

  // The task labels sit at fixed places: idle (one line) or busy (two lines, animation left).
  auto* tasks = new QWidget(this);
  tasks->setObjectName(QStringLiteral("pnlTask"));
  tasks->setFixedSize(340, kHeight);
  imgDoing = new BusyAnimation(22, tasks);
  imgDoing->setObjectName(QStringLiteral("imgDoing"));
  imgDoing->move(12, 9);
  imgDoing->hide();
  lblCurTask = Label(tasks, "lblCurTask", 12, QColor(255, 255, 255));
  // From the busy place this width ends exactly at the panel's right edge.
  lblCurTask->setFixedWidth(tasks->width() - kBusyPlace.x());
  lblCurTask->move(kIdlePlace);
  lblAllTask = Label(tasks, "lblAllTask", 12, QColor(255, 220, 120));
  lblAllTask->setFixedWidth(tasks->width() - kBusyPlace.x());
  lblAllTask->move(kBusyPlace.x(), 22);

  lblLinkState = Label(this, "lblLinkState", 12, QColor(230, 230, 230));
  lblRecording = Label(this, "lblRecording", 12, QColor(255, 120, 100));
  lblRecording->hide();
  lblLinkState = Label(this, "lblLinkState", 12, kLinkStateColour);

  SystemPopMenu = new QMenu(this);
  SystemPopMenu->setObjectName(QStringLiteral("SystemPopMenu"));
  menuConnect = Entry(SystemPopMenu, "menuConnect");
  menuDisconnect = Entry(SystemPopMenu, "menuDisconnect");
  SystemPopMenu->addSeparator();
  menuEmailUs = Entry(SystemPopMenu, "EmailTousE1");
  menuAbout = Entry(SystemPopMenu, "A1");
  menuExit = Entry(SystemPopMenu, "X1");
  btnSystemMenu = new QToolButton(this);
  btnSystemMenu->setObjectName(QStringLiteral("AdvGlowButton6"));
  btnSystemMenu->setMenu(SystemPopMenu);
  btnSystemMenu->setPopupMode(QToolButton::InstantPopup);
  btnSystemMenu->setToolButtonStyle(Qt::ToolButtonTextOnly);
  btnkWhList = new QPushButton(this);
  btnkWhList->setObjectName(QStringLiteral("btnkWhList"));
  btnSystemPatrol = new QPushButton(this);
  btnSystemPatrol->setObjectName(QStringLiteral("btnSystemPatrol"));
  // The casts give the list one element type, which the loop needs to deduce it from different
  // button classes. Without a focus policy of their own, clicked buttons leave the keyboard focus
  // where it was.
  for (QWidget* b : {static_cast<QWidget*>(btnSystemMenu), static_cast<QWidget*>(btnkWhList),
                     static_cast<QWidget*>(btnSystemPatrol)}) {
    b->setMinimumSize(110, 28);
    b->setFocusPolicy(Qt::NoFocus);
  }

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 0, 8, 0);
  layout->setSpacing(8);
  layout->addWidget(iPortStatus);
  layout->addWidget(tasks);
  layout->addWidget(lblLinkState);
  layout->addWidget(lblRecording);
  layout->addStretch(1);
  layout->addWidget(btnSystemMenu);
  layout->addWidget(btnkWhList);
  layout->addWidget(btnSystemPatrol);

  // LastCycleEnd changes without a call to the bar, so the lamp's signal is used to read it again.
  connect(iPortStatus, &PortLamp::blinked, this, &ToolBar::ShowLinkState);
  // The callback ignores its argument and draws whatever tasks_ holds when it runs, so statuses
  // replaced in the meantime need no drawing.
  taskRefresh_ = new CoalescedRefresh([this](int) { showTasks(); }, kTaskDelayMs, this);
  tasks_.running = LangText(state_, Txt::WorkingNormally);
  showTasks();
  ShowLinkState();
}

// The lamp is told true only when connected, not reconnecting and without a recorded loss. All
// three link setters apply this rule, so their order does not matter: connecting while a loss is
// still stored leaves the lamp at false.
void ToolBar::SetConnected(bool connected) {
  connected_ = connected;
  iPortStatus->SetConnected(connected && !reconnecting_ && !lostSince_.isValid());
  showTasks();
  ShowLinkState();
}

// The task labels are not redrawn, because showTasks does not depend on reconnecting_.
void ToolBar::SetReconnecting(bool on) {
  reconnecting_ = on;
  iPortStatus->SetConnected(connected_ && !reconnecting_ && !lostSince_.isValid());
  ShowLinkState();
}

// An invalid time clears the loss; a valid one also blanks the idle task wording through
// showTasks.
void ToolBar::SetModemLost(const QDateTime& since) {
  lostSince_ = since;
  iPortStatus->SetConnected(connected_ && !reconnecting_ && !lostSince_.isValid());
  showTasks();
  ShowLinkState();
}

void ToolBar::SetRecordingBehind(int waiting, const QDateTime& oldest) {
  recordingWaiting_ = waiting;
  recordingOldest_ = oldest;
  showRecording();
}

void ToolBar::showRecording() {
  lblRecording->setVisible(recordingWaiting_ > 0);
  // With nothing waiting the label is hidden and keeps its old text, so the oldest time is not
  // formatted and may be invalid.
  if (recordingWaiting_ <= 0) return;
  lblRecording->setText(TextTable::fill(
      LangText(state_, Txt::RecordingBehindNotice),
      {{QStringLiteral("c%"), QString::number(recordingWaiting_)},
       {QStringLiteral("d%"), recordingOldest_.toString(QStringLiteral("MM-dd hh:mm"))}}));
}

// An empty notice restores the normal colour and lets the link state show again.
void ToolBar::SetHistoryNotice(const QString& notice) {
  historyNotice_ = notice;
  QPalette pal = lblLinkState->palette();
  pal.setColor(QPalette::WindowText, notice.isEmpty() ? kLinkStateColour : kNoticeColour);
  lblLinkState->setPalette(pal);
  ShowLinkState();
}

void ToolBar::SetTaskStatus(bool busy, const QString& running, const QString& waiting) {
  // Stored before the delayed drawing, so a showTasks call from another setter in between already
  // shows the new status.
  tasks_ = {busy, running, waiting};
  taskRefresh_->Request(1);
}

void ToolBar::showTasks() {
  const bool busy = tasks_.busy;
  lblCurTask->move(busy ? kBusyPlace : kIdlePlace);
  // "System normal working..." only while there is a modem that answers.
  const bool working = connected_ && !lostSince_.isValid();
  // A running command keeps its text even while the link is down; only the idle wording is blanked
  // then.
  lblCurTask->setText(busy || working ? tasks_.running : QString());
  lblAllTask->setText(tasks_.waiting);
  imgDoing->setVisible(busy);
  if (busy)
    imgDoing->start();
  else
    imgDoing->stop();
}

void ToolBar::SetPatrolButton(const QString& caption) {
  btnSystemPatrol->setText(caption);
}

void ToolBar::ShowConnectingPanel(bool show) {
  connecting_.ShowConnecting(show);
}

void ToolBar::IniUILanguage() {
  // The idle wording is the tool bar's own; a busy one comes again with the next command.
  if (!tasks_.busy) tasks_.running = LangText(state_, Txt::WorkingNormally);
  showTasks();
  ShowLinkState();
  showRecording();
}

// The first matching state wins: history notice, lost modem, reconnecting, connected, not
// connected. A modem lost at 14:05:09 is therefore reported with that time although connected_ is
// still true.
void ToolBar::ShowLinkState() {
  // A viewer that cannot read the history says so, and of when its figures are, in its place.
  if (!historyNotice_.isEmpty()) {
    lblLinkState->setText(historyNotice_);
    return;
  }
  QString text =
      lostSince_.isValid()
          ? TextTable::fill(
                LangText(state_, Txt::ModemNotAnswering),
                {{QStringLiteral("t%"), lostSince_.toString(QStringLiteral("hh:mm:ss"))}})
      : reconnecting_ ? LangText(state_, Txt::Reconnecting)
      : connected_    ? LangText(state_, Txt::StatusOnline).trimmed()
                      : LangText(state_, Txt::NotConnected);
  // The last cycle's end follows any of the four link states, but not the history notice, which
  // has returned above. Before a first cycle is known, nothing is appended.
  if (state_.LastCycleEnd.isValid())
    text += QStringLiteral("    ") + LangText(state_, Txt::LastCycle) + QLatin1Char(' ') +
            state_.LastCycleEnd.toString(QStringLiteral("MM-dd hh:mm"));
  lblLinkState->setText(text);
}

}  // namespace qzm
