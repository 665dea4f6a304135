#pragma once
// The station without windows: log lines and boxes go to standard output with a time stamp
// and a level; questions take their default answer.

#include "core/Clock.h"
#include "core/StationUi.h"

#include <QTextStream>

namespace qzm {

class HeadlessUi : public StationUi {
 public:
  HeadlessUi(const Clock& clock, QTextStream& out) : clock_(clock), out_(out) {}

  void AddStatusLog(const QString& line, LogColour colour) override;
  void ShowBox(const QString& caption, const QString& text, BoxIcon icon) override;
  bool AskYesNo(const QString& caption, const QString& text, bool defaultYes) override;

 private:
  void print(const char* level, const QString& text);
  const Clock& clock_;
  QTextStream& out_;
};

}  // namespace qzm
