#pragma once
// The screen routines, logs, boxes and questions that the link and the storage call.
// The main window implements it; the headless station prints; tests record the calls.
// Only QtCore types cross this seam, so the lower layers never include a widget header.

#include <QString>

namespace qzm {

enum class LogColour { Normal, Green, Red, Gray };
enum class BoxIcon { Information, Warning, Error, Question };

class StationUi {
 public:
  virtual ~StationUi() = default;

  // The status log (connection and command outcomes).
  virtual void AddStatusLog(const QString& line, LogColour colour = LogColour::Normal) = 0;

  // The group log (one line per status read) and its not-connected notice. The pane
  // empties itself when it holds 1000 lines before a line is added.
  virtual void AddGroupLog(const QString& /*line*/, LogColour /*colour*/ = LogColour::Normal) {}
  virtual void ClearGroupLog() {}
  // Removes the newest line: a pending "...?" line before its outcome, a retry counter line.
  virtual void DeleteLastGroupLogLine() {}
  virtual void DeleteLastStatusLogLine() {}
  virtual void ShowGroupConnected(bool /*connected*/) {}

  // A message box; returns when the operator has closed it.
  virtual void ShowBox(const QString& caption, const QString& text, BoxIcon icon) = 0;
  // A Yes/No question; true on "Yes". defaultYes tells which button is the default (and
  // which answer a station without an operator takes).
  virtual bool AskYesNo(const QString& caption, const QString& text, bool defaultYes = false) = 0;

  // "Let pending messages through": keeps the window responsive inside long loops.
  virtual void ProcessEvents() {}
  virtual void SetBusyCursor(bool /*busy*/) {}

  // Screen routines of the main window.
  virtual void RefreshSingle(int /*slot*/) {}
  virtual void ShowPlantSummary() {}
  virtual void GetDetailListSelectionInfo() {}
  virtual void SetListFault() {}
  virtual void SetList() {}
  virtual void SetListClear() {}
  virtual void AddDayChartNode() {}
  virtual void UpdateMonthChart() {}
  virtual void UpdateDayDCVolChart() {}

  // Used by the system initialisation: drop the modem link if connected, show the option
  // check boxes from the settings variables, reload today's day chart and this month's
  // chart, and ask the window to close as if Exit had been chosen from a menu.
  virtual void DisconnectModem() {}
  virtual void ShowOptionBoxes() {}
  virtual void ReloadCharts() {}
  virtual void RequestClose() {}
};

}  // namespace qzm
