#include "ExitSequence.h"

namespace qzm {

ExitSequence::Step ExitSequence::Close(const std::function<bool()>& ask) {
  if (!confirmed_ && !ask()) return Step::Stay;
  if (session_.saveRunning()) {
    // Closing the databases under the save would lose its rows.
    confirmed_ = true;
    return Step::AfterTheSave;
  }
  confirmed_ = false;
  return runSaves() ? Step::Close : Step::Stay;
}

void ExitSequence::WithoutQuestion() {
  if (!done_) runSaves();
  done_ = true;
}

bool ExitSequence::runSaves() {
  if (!session_.exitSaves()) return false;
  done_ = true;
  return true;
}

}  // namespace qzm
