#pragma once
// The floating debug panel "QZM Debug Panel": the communication display (every frame sent and
// received while it is on) with its automatic clearing at 999 lines, pause, clear, the
// command stack and the calibration dump. Alt+S in the log sends the control panel's raw text.

#include "station/DebugTools.h"
#include "station/InverterCommands.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace qzm {

class DebugPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kLineLimit = 999;
  // Received bytes go onto the last line until it is this long, then onto a new one: lines
  // then bound what the log holds, and no append lays out an endless line again.
  static constexpr int kLineChars = 1024;

  // rawText gives the control panel's raw-command field, sent as a hand-made frame.
  DebugPanel(DebugTools& debug, InverterCommands& commands, std::function<QString()> rawText,
             QWidget* parent = nullptr);

  // newLine adds a line; otherwise the text is appended to the last line.
  void AddDebugLog(const QString& text, bool newLine);
  void btnPauseClick();
  void btnClearClick();
  int LineCount() const;

  QPlainTextEdit* MemoComPort = nullptr;
  QCheckBox* chkAutoClear = nullptr;
  QPushButton *btnPause, *btnClear, *btnShowStack, *btnConnected;
  bool FShowText = true;

 signals:
  // The close button: the communication display goes off.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  DebugTools& debug_;
  InverterCommands& commands_;
  std::function<QString()> rawText_;
};

}  // namespace qzm
