#pragma once
// An installation folder as this run opens it: its file names and how its databases are
// reached. Made once at start-up from the folder and its configuration file, then only read.

#include <QString>
#include <QStringList>

namespace qzm {

struct Installation {
  QString HomeDir;  // with a trailing separator
  QString CfgFileName;
  QString ResDllFileName;
  QString SysDBFileName;
  QString DetailTemplateFileName;
  // Cycle records not yet in the history (always a local file, whatever the databases are).
  QString JournalFileName;
  QString DBUser = QStringLiteral("SYSDBA");
  int DBPort = 3050;
  QString DBPassword;  // never logged or shown
  // A Firebird server holding the databases ("host" or "host/port"); empty: the installation's
  // own files through the embedded engine. DBPath is the folder of the databases on it, and
  // DBReaders the server users that may read the year files the station creates there.
  QString DBServer;
  QString DBPath;
  QStringList DBReaders;
  // A viewer reads a station's databases: it never connects a modem and never writes.
  bool Viewer = false;
};

}  // namespace qzm
