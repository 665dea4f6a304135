#pragma once
// The window's exit: the operator's question, waiting for a recording save that is running,
// the exit saves once, and afterwards (or after a failed start) a close that only closes.

#include "station/SessionActions.h"

#include <functional>

namespace qzm {

class ExitSequence {
 public:
  explicit ExitSequence(SessionActions& session) : session_(session) {}

  enum class Step {
    Stay,          // answered No, or the databases could not be closed
    AfterTheSave,  // answered Yes while a save runs: close again a moment later
    Close,         // the exit saves ran
  };
  // A close of the window that is not into the tray. `ask` puts the exit question; it is not
  // asked again when the close comes back after a running save.
  Step Close(const std::function<bool()>& ask);
  // The end asked for by the system: the exit saves run once, without a question.
  void WithoutQuestion();
  // The start failed: the station ends without saves.
  void StartFailed() { done_ = true; }
  // The exit saves ran (or the start failed): a later close only closes.
  bool Done() const { return done_; }

 private:
  bool runSaves();

  SessionActions& session_;
  bool done_ = false;
  bool confirmed_ = false;  // answered Yes, the exit saves wait for a running save
};

}  // namespace qzm
