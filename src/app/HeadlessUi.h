#pragma once
// The station without windows: log lines and boxes go to standard output with a time stamp
// and a level; questions take their default answer. There is no grid, chart or panel to
// refresh, so those roles stay silent.

#include "core/Clock.h"
#include "core/ui/SilentScreen.h"

#include <QTextStream>

namespace qzm {

class HeadlessUi : public SilentScreen {
 public:
  HeadlessUi(const Clock& clock, QTextStream& out) : clock_(clock), out_(out) {}

  // The headless screen for every role but the session, which the station itself plays.
  StationUi Ui(SessionControl& session) { return {*this, *this, *this, *this, *this, session}; }

  void AddStatusLog(const QString& line, LogColour colour) override;
  void ShowBox(const QString& caption, const QString& text, BoxIcon icon) override;
  bool AskYesNo(const QString& caption, const QString& text, bool defaultYes) override;

 private:
  void print(const char* level, const QString& text);
  const Clock& clock_;
  QTextStream& out_;
};

}  // namespace qzm
