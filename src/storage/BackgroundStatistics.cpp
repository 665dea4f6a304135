#include "BackgroundStatistics.h"

#include "DataModule.h"

#include <QSqlError>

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
  const QString driver = like.driverName(), file = like.databaseName(), user = like.userName(),
                password = like.password(), options = like.connectOptions();
  const int port = like.port();
  running_ = true;
  // A connection belongs to the thread that made it: the worker makes, uses and drops its own.
  worker_ = std::thread([=, this] {
    QString failure;
    {
      QSqlDatabase con = QSqlDatabase::addDatabase(driver, name);
      con.setDatabaseName(file);
      con.setUserName(user);
      con.setPassword(password);
      con.setConnectOptions(options);
      con.setPort(port);
      if (!con.open())
        failure = con.lastError().text();
      else
        RefreshIndexStatistics(con, &failure);
      con.close();
    }
    QSqlDatabase::removeDatabase(name);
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
