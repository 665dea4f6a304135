/*
 * Shows the communication log and passes its buttons on to the debug tools. Text arrives through
 * AddDebugLog, which either opens a line or extends the last one and keeps the log bounded by line
 * count and line length. The log widget's key presses are filtered here, so one shortcut can send
 * a raw command while the log has the focus.
 */
#include "DebugPanel.h"

#include "PanelStyle.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace qzm {

DebugPanel::DebugPanel(DebugTools& debug, InverterCommands& commands,
                       std::function<QString()> rawText, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      debug_(debug),
      commands_(commands),
      rawText_(std::move(rawText)) {
  setObjectName(QStringLiteral("DebugPanel"));
  setWindowTitle(QStringLiteral("QZM Debug Panel"));

  MemoComPort = new QPlainTextEdit(this);
  MemoComPort->setObjectName(QStringLiteral("MemoComPort"));
  MemoComPort->setReadOnly(true);
  MemoComPort->setLineWrapMode(QPlainTextEdit::NoWrap);
  MemoComPort->setStyleSheet(DarkPanelSheet(
      QStringLiteral("* { background: black; color: rgb(0,255,0); font-family: monospace; }")));
  MemoComPort->installEventFilter(this);
  chkAutoClear = new QCheckBox(QStringLiteral("999行自动清空"), this);
  chkAutoClear->setObjectName(QStringLiteral("chkAutoClear"));
  chkAutoClear->setChecked(true);
  const auto button = [this](const char* name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
  };
  btnPause = button("btnPause", QStringLiteral("停止/继续显示"));
  btnClear = button("btnClear", QStringLiteral("清空日志"));
  btnShowStack = button("btnShowStack", QStringLiteral("显示指令堆栈"));
  btnConnected = button("btnConnected", QStringLiteral("Connected?"));
  connect(btnPause, &QPushButton::clicked, this, &DebugPanel::btnPauseClick);
  connect(btnClear, &QPushButton::clicked, this, &DebugPanel::btnClearClick);
  connect(btnShowStack, &QPushButton::clicked, this, [this] { debug_.showCommandStack(); });
  connect(btnConnected, &QPushButton::clicked, this, [this] { debug_.calibrationDump(); });

  auto* tools = new QHBoxLayout;
  tools->addWidget(chkAutoClear);
  tools->addStretch(1);
  for (QPushButton* b : {btnPause, btnClear, btnShowStack, btnConnected}) tools->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MemoComPort, 1);
  layout->addLayout(tools);
  resize(640, 360);
}

// An empty document still has one block, so blockCount() alone would report 1 for a cleared log.
int DebugPanel::LineCount() const {
  return MemoComPort->document()->isEmpty() ? 0 : MemoComPort->blockCount();
}

void DebugPanel::AddDebugLog(const QString& text, bool newLine) {
  // Checked before the text goes in: the 999th line still appears, and the next call clears the
  // log and starts again, even if it would only have extended the last line.
  if (chkAutoClear->isChecked() && LineCount() >= kLineLimit) MemoComPort->clear();
  QTextDocument* doc = MemoComPort->document();
  // length() includes the block separator, so a line of 1023 characters can still grow by one
  // whole text, while one of 1024 counts as 1025 and starts a new line.
  if (newLine || doc->isEmpty() || doc->lastBlock().length() > kLineChars) {
    MemoComPort->appendPlainText(text);
    return;
  }
  // A cursor of its own leaves the operator's selection in the log untouched.
  QTextCursor end(doc);
  end.movePosition(QTextCursor::End);
  end.insertText(text);
}

void DebugPanel::btnPauseClick() {
  FShowText = !FShowText;
  debug_.setShowText(FShowText);
  // The button names what the next click will do, not the present state.
  btnPause->setText(FShowText ? QStringLiteral("停止显示") : QStringLiteral("继续显示"));
}

void DebugPanel::btnClearClick() {
  MemoComPort->clear();
}

void DebugPanel::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  emit closed();
}

bool DebugPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == MemoComPort && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // The modifiers must be exactly Alt, so Alt+Shift+S goes on to the log as usual.
    if (key->key() == Qt::Key_S && key->modifiers() == Qt::AltModifier) {
      // The text is fetched at each key press, so what is sent is the field's current content.
      commands_.sendRaw(rawText_());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace qzm
