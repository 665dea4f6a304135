#include "BackgroundStatistics.h"

#include "DataModule.h"

namespace qzm {

BackgroundStatistics::~BackgroundStatistics() {
  Wait();
}

bool BackgroundStatistics::Start(const QSqlDatabase& like) {
  if (running_) return false;
  Wait();
  static std::atomic<int> runs{0};
  const QString name = QStringLiteral("IndexStatistics%1").arg(runs++);
  // The settings are taken here: `like` may be pointed at another year before the work ends.
  const ConnectionSettings settings = ConnectionSettings::Of(like);
  running_ = true;
  worker_ = std::thread([=, this] {
    QString failure;
    OnOwnConnection(settings, name, RefreshIndexStatistics, &failure);
    {
      std::lock_guard lock(mutex_);
      failure_ = failure;
    }
    running_ = false;
  });
  return true;
}

void BackgroundStatistics::Wait() {
  if (worker_.joinable()) worker_.join();
}

QString BackgroundStatistics::TakeFailure() {
  std::lock_guard lock(mutex_);
  QString failure;
  failure.swap(failure_);
  return failure;
}

}  // namespace qzm
