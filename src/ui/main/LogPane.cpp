#include "LogPane.h"

#include "CaptionTable.h"
#include "PanelStyle.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

namespace qzm {

const LogPane::Look LogPane::kStatusLog{
    "MemoStatus", "MemoPopupMenu", "C1", "C2", QColor(192, 192, 192), QColor(42, 42, 42), 11, 0, 0};
const LogPane::Look LogPane::kGroupLog{"redtGroup",
                                       "LogPopupMenu",
                                       "MenuItem36",
                                       "MenuItem37",
                                       QColor(238, 238, 238),
                                       QColor(68, 68, 68),
                                       13,
                                       1000,
                                       16};

LogPane::LogPane(const SystemSettings& settings, const Look& look, QWidget* parent)
    : QTextEdit(parent), settings_(settings), look_(look) {
  setObjectName(QString::fromLatin1(look.name));
  setReadOnly(true);
  setUndoRedoEnabled(false);  // a log is never undone: no undo history of every line
  setLineWrapMode(QTextEdit::NoWrap);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(look.pixelSize);
  setFont(f);
  QPalette pal = palette();
  pal.setColor(QPalette::Base, look.background);
  pal.setColor(QPalette::Text, look.text);
  setPalette(pal);

  menu_ = new QMenu(this);
  menu_->setObjectName(QString::fromLatin1(look.menuName));
  menu_->setStyleSheet(MenuSheet());
  clear_ = menu_->addAction(QString());
  clear_->setObjectName(QString::fromLatin1(look.clearName));
  copy_ = menu_->addAction(QString());
  copy_->setObjectName(QString::fromLatin1(look.copyName));
  connect(clear_, &QAction::triggered, this, &LogPane::ClearLog);
  connect(copy_, &QAction::triggered, this, &QTextEdit::copy);
  // The range grows when the pane gets narrower (the horizontal scroll bar takes a line's
  // room) or lower; left alone, the value would stay and put the newest line behind the bar.
  QScrollBar* bar = verticalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this,
          [this, bar](int value) { followNewest_ = value >= bar->maximum(); });
  connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
    if (followNewest_) bar->setValue(max);
  });
  if (look.gatherMs > 0) {
    gatherTimer_ = new QTimer(this);
    gatherTimer_->setSingleShot(true);
    gatherTimer_->setInterval(look.gatherMs);
    // Hidden, the lines wait for the show: nobody sees a document written in between.
    connect(gatherTimer_, &QTimer::timeout, this, [this] {
      if (isVisible()) Flush();
    });
  }
  IniUILanguage();
}

void LogPane::IniUILanguage() {
  ApplyCaptions(*this, MainCaptionTable(), settings_);
}

void LogPane::AddLine(const QString& line, LogColour colour) {
  if (look_.lineLimit > 0 && lines_ >= look_.lineLimit) ClearLog();
  ++lines_;
  if (gatherTimer_) {
    gathered_.push_back({line, colour});
    if (!gatherTimer_->isActive()) gatherTimer_->start();
    return;
  }
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  write(cursor, line, colour);
  showNewest(cursor);
}

void LogPane::write(QTextCursor& cursor, const QString& line, LogColour colour) {
  QTextCharFormat format;
  switch (colour) {
    case LogColour::Green:
      format.setForeground(QColor(0, 192, 0));
      break;
    case LogColour::Red:
      format.setForeground(QColor(255, 0, 0));
      break;
    case LogColour::Gray:
      format.setForeground(QColor(128, 128, 128));
      break;
    case LogColour::Normal:
      format.setForeground(look_.text);
      break;
  }
  if (written_ > 0) cursor.insertBlock();
  cursor.insertText(line, format);
  ++written_;
}

void LogPane::Flush() {
  if (gatherTimer_) gatherTimer_->stop();
  if (dropWritten_ == 0 && gathered_.empty()) return;
  // One edit: the document is laid out once for all the lines gathered.
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  cursor.movePosition(QTextCursor::End);
  for (; dropWritten_ > 0; --dropWritten_) removeLastBlock(cursor);
  for (const Line& line : gathered_) write(cursor, line.text, line.colour);
  gathered_.clear();
  cursor.endEditBlock();
  showNewest(cursor);
}

void LogPane::showEvent(QShowEvent* event) {
  QTextEdit::showEvent(event);
  Flush();
}

// The newest line in view from its start: lines are not wrapped, and following the cursor to
// the end of a long line would cut every line's beginning off.
void LogPane::showNewest(const QTextCursor& end) {
  setTextCursor(end);
  ensureCursorVisible();
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void LogPane::ClearLog() {
  if (gatherTimer_) gatherTimer_->stop();
  gathered_.clear();
  dropWritten_ = 0;
  clear();
  lines_ = written_ = 0;
}

void LogPane::DeleteLastLine() {
  if (lines_ == 0) return;
  if (lines_ == 1) return ClearLog();
  --lines_;
  if (gatherTimer_) {
    // A line still gathered is simply not written; a written one goes with the next write.
    if (!gathered_.empty())
      gathered_.pop_back();
    else
      ++dropWritten_;
    if (!gatherTimer_->isActive()) gatherTimer_->start();
    return;
  }
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  removeLastBlock(cursor);
  showNewest(cursor);
}

void LogPane::removeLastBlock(QTextCursor& cursor) {
  cursor.movePosition(QTextCursor::End);
  cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  cursor.deletePreviousChar();  // the line break before it
  --written_;
}

void LogPane::contextMenuEvent(QContextMenuEvent* event) {
  Flush();  // what is copied is what the pane holds
  menu_->popup(event->globalPos());
}

void LogPane::ShowNotConnected(bool show) {
  if (!notice_) {
    if (!show) return;
    notice_ = new QWidget(this);
    notice_->setObjectName(QStringLiteral("pnlGroupNoConnect"));
    auto* label = new QLabel(notice_);
    label->setObjectName(QStringLiteral("Label1"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(24);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: rgb(128,128,128); background: transparent;"));
    label->setAlignment(Qt::AlignCenter);
    (new QHBoxLayout(notice_))->addWidget(label);
    // A new wording (a language switch sets it by name from outside) asks for a new layout:
    // the notice takes the size of the new text and stays centred, never cut.
    notice_->installEventFilter(this);
    // The constructor applied the captions before this label existed, so they are applied again.
    IniUILanguage();
  }
  notice_->setVisible(show);
  centreNotice();
}

bool LogPane::eventFilter(QObject* watched, QEvent* event) {
  if (watched == notice_ && event->type() == QEvent::LayoutRequest) centreNotice();
  return QTextEdit::eventFilter(watched, event);
}

void LogPane::resizeEvent(QResizeEvent* event) {
  QTextEdit::resizeEvent(event);
  centreNotice();
}

void LogPane::centreNotice() {
  if (!notice_) return;
  notice_->adjustSize();
  const int w = notice_->width();
  const int h = notice_->height();
  // A notice 150 wide in a pane 400 wide starts at x = 125; one wider than the pane starts at 0,
  // which keeps the beginning of its text in view.
  notice_->move(w < width() ? (width() - w) / 2 : 0, h < height() ? (height() - h) / 2 : 0);
}

}  // namespace qzm
