#pragma once
// The logs: what every layer may say to the operator. Boxes and questions are the station's
// (station/Dialogs).

#include <QString>

namespace qzm {

enum class LogColour { Normal, Green, Red, Gray };

class MessageUi {
 public:
  virtual ~MessageUi() = default;

  // The status log (connection and command outcomes).
  virtual void AddStatusLog(const QString& line, LogColour colour = LogColour::Normal) = 0;
  // Replaces the newest status-log line (the reconnect retry counter keeps one line).
  virtual void ReplaceLastStatusLog(const QString& line, LogColour colour) = 0;

  // The group log (one line per status read) and its not-connected notice. The pane empties
  // itself when it holds 1000 lines before a line is added; with replaceLast the newest line
  // (a pending "...?") is deleted first.
  virtual void AddGroupLog(const QString& line, LogColour colour = LogColour::Normal,
                           bool replaceLast = false) = 0;
  virtual void ClearGroupLog() = 0;
  virtual void ShowGroupConnected(bool connected) = 0;

  virtual void SetBusyCursor(bool busy) = 0;
};

}  // namespace qzm
