#pragma once
// A read-only coloured log pane (the status log and the group log) with its context menu
// "Clear Logs" / "Copy Logs"; the group log also carries the not-connected notice.

#include "core/SystemSettings.h"
#include "core/ui/MessageUi.h"

#include <QTextEdit>

class QLabel;
class QMenu;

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
  };
  static const Look kStatusLog;
  static const Look kGroupLog;

  LogPane(const SystemSettings& settings, const Look& look, QWidget* parent = nullptr);

  void AddLine(const QString& line, LogColour colour = LogColour::Normal);
  void ClearLog();
  void DeleteLastLine();
  int LineCount() const { return lines_; }
  void IniUILanguage();
  QMenu* PopupMenu() const { return menu_; }

  // Shown over the pane while the link is not connected (group log only).
  void ShowNotConnected(bool show);
  QWidget* NotConnectedPanel() const { return notice_; }

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void centreNotice();
  void showNewest(const QTextCursor& end);

  const SystemSettings& settings_;
  Look look_;
  QMenu* menu_ = nullptr;
  QAction* clear_ = nullptr;
  QAction* copy_ = nullptr;
  QWidget* notice_ = nullptr;
  int lines_ = 0;
  // The view shows the newest line: a resize or a horizontal scroll bar coming up keeps it so.
  bool followNewest_ = true;
};

}  // namespace qzm
