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

  // Replaces the newest status-log line (the reconnect retry counter keeps one line).
  virtual void ReplaceLastStatusLog(const QString& line, LogColour colour) {
    AddStatusLog(line, colour);
  }

  // The group log (one line per status read) and its not-connected notice. The pane empties
  // itself when it holds 1000 lines before a line is added; with replaceLast the newest line
  // (a pending "...?") is deleted first.
  virtual void AddGroupLog(const QString& /*line*/, LogColour /*colour*/ = LogColour::Normal,
                           bool /*replaceLast*/ = false) {}
  virtual void ClearGroupLog() {}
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

  // Communication display: newLine adds a line, otherwise the text is appended to the end.
  virtual void AddDebugLog(const QString& /*text*/, bool /*newLine*/) {}
  // Task labels: busy moves the running-task label to its busy place and runs the animation.
  virtual void SetTaskStatus(bool /*busy*/, const QString& /*running*/,
                             const QString& /*waiting*/) {}
  virtual void SetPatrolButton(const QString& /*caption*/) {}
  virtual void ShowConnectingPanel(bool /*show*/) {}
  // Lamp colour and the other connection indications follow this.
  virtual void SetConnected(bool /*connected*/) {}
  virtual void ClearGridSelection() {}
  virtual void ShowFirstPage() {}
  // Reload today's day chart / this month's chart (the chart window follows when open).
  virtual void GetDayChart() {}
  virtual void GetMonthChart() {}
  // Control panel: info line, inverter-ID field, and the modem-ID fields (settings and panel).
  virtual void SetControlInfo(const QString& /*text*/) {}
  virtual void SetControlInverterId(const QString& /*id*/) {}
  virtual void SetModemIdFields(const QString& /*id*/) {}
};

}  // namespace qzm
