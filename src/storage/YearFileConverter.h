#pragma once
// Runs the conversions of year files (YearFileConversion) one after another in a thread of
// its own, so neither the start-up nor the event loop waits for a year of history to be
// summed. Each step is told to the owner's thread through its event loop.

#include <QObject>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "storage/DataModule.h"
#include "storage/YearFileConversion.h"

namespace qzm {

class YearFileConverter : public QObject {
  Q_OBJECT

 public:
  // Called in the owner's thread: the file as shown, the step it reached (Done, or the step
  // before a failure with `error` set) and the seconds since its conversion began.
  using Report = std::function<void(const QString& shown, ConversionStep step, double seconds,
                                    const QString& error)>;
  explicit YearFileConverter(Report report);
  // Cuts a conversion under way, inside the statement it runs (the next start converts that
  // file again), and waits for the thread.
  ~YearFileConverter() override;

  // `readers`: the server users that may read the file's new tables.
  void Add(const ConnectionSettings& file, const QString& shown, const QStringList& readers);
  // A conversion is under way or waiting.
  bool Busy() const;
  // Waits until none is; true when none is (tests, tools).
  bool Wait(int timeoutMs);

  // Tests: heard in the converting thread at each step; false cuts the conversion there.
  static void SetStepHook(std::function<bool(ConversionStep)> hook);

 private:
  struct Job {
    ConnectionSettings file;
    QString shown;
    QStringList readers;
  };
  void Run();
  void Tell(const QString& shown, ConversionStep step, double seconds, const QString& error);

  Report report_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  bool converting_ = false;
  ConversionCancel cancel_;
  std::thread thread_;
};

}  // namespace qzm
