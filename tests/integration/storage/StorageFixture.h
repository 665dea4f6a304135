#pragma once
// A real installation folder per test: the databases are built once per test program (the
// engine needs a second or two per database) and copied for every test.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

#include "core/Clock.h"
#include "core/Installation.h"
#include "core/SharedState.h"
#include "core/ui/SilentScreen.h"
#include "storage/DataModule.h"
#include "storage/HistoryRecorder.h"
#include "storage/SettingsRecord.h"

namespace qzm::test {

// Records what the storage says (it shows no boxes and asks nothing: the station does).
class RecordingUi : public SilentScreen {
 public:
  struct Line {
    QString text;
    LogColour colour;
  };
  void AddStatusLog(const QString& line, LogColour colour) override {
    log.push_back({line, colour});
  }
  void DisconnectModem() override { ++disconnects; }
  void RequestClose() override { ++closeRequests; }
  void SetHistoryNotice(const QString& notice) override { notices << notice; }

  std::vector<Line> log;
  QStringList notices;  // the viewer's history notices, in order ("" when it went)
  int disconnects = 0;
  int closeRequests = 0;
};

class StorageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // A fresh storage stack over the same installation, as after a restart.
  void Restart();

  // Waits until the recording has written what it was given, and lets its log lines in.
  void Settle();
  // Rows of a query run on a database file through a connection of the test's own, once the
  // recording has written what it was given.
  std::vector<QVariantList> Rows(const QString& file, const QString& sql,
                                 const QVariantList& values = {});
  void Exec(const QString& file, const QString& sql, const QVariantList& values = {});
  // Lists the inverters in the system database, patrolled, each with 9 kWh on 15 June 2026.
  void ListInverters(const QStringList& ids);

  QString YearFile(int year) const;
  void ApplyPaths();
  void SetNow(int y, int mo, int d, int h, int mi) {
    clock.set(QDateTime(QDate(y, mo, d), QTime(h, mi)));
  }

  static QTemporaryDir* templateDir_;
  std::unique_ptr<QTemporaryDir> home_;
  Clock clock;
  SharedState state;
  Installation install;
  RecordingUi ui;
  std::unique_ptr<TDM> dm;
  std::unique_ptr<HistoryRecorder> recorder;
  std::unique_ptr<SettingsRecord> settings;
};

}  // namespace qzm::test
