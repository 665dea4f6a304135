#pragma once
// A read-only coloured log pane (the status log and the group log) with its context menu
// "Clear Logs" / "Copy Logs"; the group log also carries the not-connected notice. The group
// log gets two edits per command the link sends (the pending line and its outcome): its
// lines are gathered and written in one edit a frame later, and not before it is shown.

#include "core/SystemSettings.h"
#include "core/ui/MessageUi.h"

#include <QTextEdit>

#include <vector>

class QLabel;
class QMenu;
class QTextCursor;
class QTimer;

namespace qzm {

class LogPane : public QTextEdit {
  Q_OBJECT

 public:
  struct Look {
    const char* name;       // object name of the pane
    const char* menuName;   // object name of its context menu
    const char* clearName;  // object names of the two menu entries
    const char* copyName;
    QColor text;
    QColor background;
    int pixelSize;
    // The pane is emptied before a line is added when it holds this many lines (0: no limit).
    int lineLimit;
    // Lines are gathered and written this many milliseconds after the first (0: at once).
    int gatherMs;
  };
  static const Look kStatusLog;
  static const Look kGroupLog;

  LogPane(const SystemSettings& settings, const Look& look, QWidget* parent = nullptr);

  void AddLine(const QString& line, LogColour colour = LogColour::Normal);
  void ClearLog();
  void DeleteLastLine();
  // The pane's lines, written or still gathered.
  int LineCount() const { return lines_; }
  // Writes the gathered lines into the document now.
  void Flush();
  void IniUILanguage();
  QMenu* PopupMenu() const { return menu_; }

  // Shown over the pane while the link is not connected (group log only).
  void ShowNotConnected(bool show);
  QWidget* NotConnectedPanel() const { return notice_; }

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void centreNotice();
  void showNewest(const QTextCursor& end);
  void write(QTextCursor& cursor, const QString& line, LogColour colour);
  void removeLastBlock(QTextCursor& cursor);

  struct Line {
    QString text;
    LogColour colour;
  };

  const SystemSettings& settings_;
  Look look_;
  QMenu* menu_ = nullptr;
  QAction* clear_ = nullptr;
  QAction* copy_ = nullptr;
  QWidget* notice_ = nullptr;
  int lines_ = 0;
  int written_ = 0;  // the lines in the document
  // Gathered: the document's last lines to remove, then the lines to write after them.
  int dropWritten_ = 0;
  std::vector<Line> gathered_;
  QTimer* gatherTimer_ = nullptr;
  // The view shows the newest line: a resize or a horizontal scroll bar coming up keeps it so.
  bool followNewest_ = true;
};

}  // namespace qzm
