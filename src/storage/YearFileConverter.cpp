/*
 * Queues year-file conversions and runs them one at a time in a worker thread, which the first Add
 * starts. Run takes a job under the mutex, releases it for the long conversion and retakes it to
 * mark the end, so Add, Busy and Wait don't block meanwhile. Reports travel back as queued calls
 * on this object.
 */
#include "YearFileConverter.h"

#include <QElapsedTimer>
#include <QMetaObject>

#include <chrono>
#include <utility>

namespace qzm {

namespace {

std::mutex hookMutex;
std::function<bool(ConversionStep)> stepHook;

}  // namespace

void YearFileConverter::SetStepHook(std::function<bool(ConversionStep)> hook) {
  std::lock_guard lock(hookMutex);
  stepHook = std::move(hook);
}

YearFileConverter::YearFileConverter(Report report) : report_(std::move(report)) {}

YearFileConverter::~YearFileConverter() {
  {
    std::lock_guard lock(mutex_);
    jobs_.clear();
    // Set under the mutex so that Run can't miss it between testing its wait condition and going
    // to sleep. The join must end before the members and the QObject base go, since the thread
    // uses both.
    cancel_.Cancel();
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void YearFileConverter::Add(const ConnectionSettings& file, const QString& shown,
                            const QStringList& readers) {
  std::lock_guard lock(mutex_);
  jobs_.push_back({file, shown, readers});
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  changed_.notify_all();
}

bool YearFileConverter::Busy() const {
  std::lock_guard lock(mutex_);
  return converting_ || !jobs_.empty();
}

bool YearFileConverter::Wait(int timeoutMs) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [this] { return !converting_ && jobs_.empty(); });
}

void YearFileConverter::Tell(const QString& shown, ConversionStep step, double seconds,
                             const QString& error) {
  QMetaObject::invokeMethod(
      this, [this, shown, step, seconds, error] { report_(shown, step, seconds, error); },
      Qt::QueuedConnection);
}

void YearFileConverter::Run() {
  std::unique_lock lock(mutex_);
  while (!cancel_.Cancelled()) {
    if (jobs_.empty()) {
      changed_.wait(lock, [this] { return cancel_.Cancelled() || !jobs_.empty(); });
      continue;
    }
    const Job job = jobs_.front();
    jobs_.pop_front();
    converting_ = true;
    lock.unlock();

    QElapsedTimer timer;
    timer.start();
    ConversionStep last = ConversionStep::Started;
    const auto reached = [&](ConversionStep step) {
      last = step;
      std::function<bool(ConversionStep)> hook;
      {
        std::lock_guard hooked(hookMutex);
        // Copied so that the hook runs without the lock and may itself call SetStepHook.
        hook = stepHook;
      }
      if (hook && !hook(step)) return false;
      // Done is left to the report after ConvertYearFile returns, so it is told once.
      if (step != ConversionStep::Done) Tell(job.shown, step, timer.elapsed() / 1000.0, {});
      return true;
    };
    QString error;
    const bool ok = ConvertYearFile(job.file, job.readers, reached, &cancel_, &error);
    // A cancel comes from the destructor, so nothing is reported then. A failure must carry some
    // text, hence the "?" for an empty reason.
    if (!cancel_.Cancelled())
      Tell(job.shown, ok ? ConversionStep::Done : last, timer.elapsed() / 1000.0,
           ok ? QString() : (error.isEmpty() ? QStringLiteral("?") : error));

    lock.lock();
    converting_ = false;
    changed_.notify_all();
  }
}

}  // namespace qzm
