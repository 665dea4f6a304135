#pragma once
// The station without windows: log lines and boxes go to standard output with a time stamp
// and a level, warning and error boxes to standard error; questions take their default answer.
// There is no grid, chart or panel to refresh, so those roles stay silent.

#include "core/Clock.h"
#include "core/SharedState.h"
#include "core/ui/SilentScreen.h"
#include "station/Dialogs.h"

#include <QTextStream>

namespace qzm {

class HeadlessUi : public SilentScreen, public Dialogs {
 public:
  HeadlessUi(const Clock& clock, QTextStream& out) : clock_(clock), out_(out), err_(stderr_) {}
  // Warning and error boxes to `err` instead of standard error.
  HeadlessUi(const Clock& clock, QTextStream& out, QTextStream& err)
      : clock_(clock), out_(out), err_(err) {}

  // The headless screen for every role but the session, which the station itself plays.
  StationUi Ui(SessionControl& session) { return {*this, *this, *this, *this, *this, session}; }

  void AddStatusLog(const QString& line, LogColour colour) override;
  // A printed line cannot be taken back: a line that replaces the last one (a count of
  // retries, say) is printed at most once a minute.
  void ReplaceLastStatusLog(const QString& line, LogColour colour) override;
  // Only failed reads ("...Failed!", "Collect chart data failed..."), as they happen.
  void AddGroupLog(const QString& line, LogColour colour, bool replaceLast) override;
  // One line after each poll cycle, so a new user sees the station work.
  void PrintCycleSummary(const PlantState& plant, const QDateTime& boundary, int answered);
  void ShowBox(const QString& caption, const QString& text, BoxIcon icon) override;
  bool AskYesNo(const QString& caption, const QString& text, bool defaultYes) override;

 private:
  void print(const char* level, const QString& text);
  void printStatus(const QString& line, LogColour colour);
  void print(QTextStream& to, const char* level, const QString& text);
  const Clock& clock_;
  QDateTime lastReplacement_;  // when a replacing line was last printed
  QTextStream& out_;
  QTextStream stderr_{stderr};
  QTextStream& err_;
};

}  // namespace qzm
