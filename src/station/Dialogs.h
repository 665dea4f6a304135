#pragma once
// Message boxes and questions for the operator. Only the station and the front ends show
// them: the link, the storage and the core report what happened, and the station decides
// what the operator sees. The window plays this role with modal boxes; the headless station
// logs each box and takes the default answer to each question.

#include <QString>

namespace qzm {

enum class BoxIcon { Information, Warning, Error, Question };

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // A message box; returns when the operator has closed it.
  virtual void ShowBox(const QString& caption, const QString& text, BoxIcon icon) = 0;
  // A Yes/No question; true on "Yes". defaultYes tells which button is the default (and
  // which answer a station without an operator takes).
  virtual bool AskYesNo(const QString& caption, const QString& text, bool defaultYes = false) = 0;
};

// No operator: nothing is shown and every question takes its default answer (benchmarks,
// tests that do not look at boxes).
class QuietDialogs : public Dialogs {
 public:
  void ShowBox(const QString&, const QString&, BoxIcon) override {}
  bool AskYesNo(const QString&, const QString&, bool defaultYes) override { return defaultYes; }
};

}  // namespace qzm
