#pragma once
// Recomputes the index statistics of a year file in the background. On a large file it takes
// seconds, and the day's first save must not wait for it: the work runs on a connection of
// its own in a worker thread, as the index builds do, while the station goes on recording.
// Only the choice of read plans depends on the statistics; nothing waits for their result.

#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

namespace qzm {

class BackgroundStatistics {
 public:
  BackgroundStatistics() = default;
  ~BackgroundStatistics();  // waits for a refresh that still runs
  BackgroundStatistics(const BackgroundStatistics&) = delete;
  BackgroundStatistics& operator=(const BackgroundStatistics&) = delete;

  // Starts a refresh of the file `like` is set up for (same file, user and options); false
  // when one is still running, which then stands for this one too.
  bool Start(const QSqlDatabase& like);
  bool Running() const { return running_; }
  // Blocks until no refresh runs.
  void Wait();
  // Why the last finished refresh failed, once; empty when it succeeded.
  QString TakeFailure();

 private:
  std::thread worker_;
  std::atomic<bool> running_{false};
  std::mutex mutex_;
  QString failure_;
};

}  // namespace qzm
