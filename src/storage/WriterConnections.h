#pragma once
// The recording writer's own attachments, made and used in its thread only: the year file a
// record belongs to (made when missing, its missing indexes built and its index statistics
// recomputed once a day) and the system database for the status list. After a failure every
// attachment is dropped, so the next try starts on fresh ones: a connection broken by a
// server restart, or a transaction a full disk left open, is never used again.

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <functional>

#include "core/Installation.h"

namespace qzm {

class WriterConnections {
 public:
  // The name of a year's file, made when it is missing and `make` is set; false with the
  // reason (none when it is only missing). *note tells what was done on the way (a file made,
  // an unfinished one replaced).
  using YearFileMaker =
      std::function<bool(int year, bool make, QString* path, QString* error, QString* note)>;

  WriterConnections(const Installation& install, YearFileMaker makeYearFile);
  ~WriterConnections();
  WriterConnections(const WriterConnections&) = delete;
  WriterConnections& operator=(const WriterConnections&) = delete;

  // The year file of `year` (made when missing and `make` is set), attached; null with the
  // reason. *notes collects what the log should say (a file made, indexes built).
  QSqlDatabase* YearFile(int year, bool make, QString* error, QStringList* notes);
  // The file YearFile last looked for.
  const QString& YearFilePath() const { return yearPath_; }
  QSqlDatabase* System(QString* error);
  // Recomputes the year file's index statistics when `day` is a new day for it; a failure is
  // only a note (reads get slower, nothing is lost).
  void RefreshStatistics(const QDate& day, QStringList* notes);
  // Drops every attachment (after a failure, and at the end).
  void Drop();

 private:
  bool Open(QSqlDatabase& con, const QString& name, QString* error);

  const Installation install_;
  YearFileMaker makeYearFile_;
  QString prefix_;
  QSqlDatabase year_;
  int yearOpen_ = 0;  // the year year_ is attached to, 0: none
  QString yearPath_;
  QSqlDatabase sys_;
  QDate statisticsDay_;
  QStringList prepared_;  // year files whose indexes were looked at in this run
};

}  // namespace qzm
