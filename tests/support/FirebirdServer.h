#pragma once
// A real Firebird server for a test, run as the test's own child process: its own root folder
// (the packaged plugins and messages, a firebird.conf of its own), lock, temp and data folders,
// a security database with a known SYSDBA password, listening on a free loopback port. The
// system's service and port 3050 are never used. Stopped and removed when destroyed.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace qzm {

class FirebirdServer {
 public:
  FirebirdServer() = default;
  ~FirebirdServer();
  FirebirdServer(const FirebirdServer&) = delete;
  FirebirdServer& operator=(const FirebirdServer&) = delete;

  // Why the server package cannot be used here (empty when it can): tests skip with this.
  static QString Unavailable();

  // Prepares the folders and the security database and starts the server; false with the
  // reason (and the server's output) when it does not listen within a few seconds.
  bool Start(QString* error);
  // Asks the server to end (SIGTERM) and kills it when it has not ended within `graceMs`.
  void Stop(int graceMs = 10000);
  // Stops the server if it still runs and starts it again on the same port, folders and
  // databases, as after a crash or a restart of its machine; false with the reason.
  bool Restart(QString* error);
  // The server's process, for the signals a test sends it (SIGKILL, SIGSTOP, SIGCONT).
  qint64 Pid() const { return process_.processId(); }

  QString Server() const;  // "127.0.0.1/port", as the station's [Database] Server setting
  quint16 Port() const { return port_; }
  QString DataDir() const;  // a folder the server may create its databases in
  QString Password() const { return QStringLiteral("srv-test-key"); }  // of SYSDBA

  // "host/port:path" of a database in DataDir().
  QString DatabaseName(const QString& file) const;

  // Creates an empty database `file` in DataDir() through the server; false with the reason.
  bool CreateDatabase(const QString& file, QString* error) const;

  QString LockDir() const;

  // Runs SQL statements as SYSDBA through the server on `database` (a file in DataDir()),
  // each committed; false with the reason.
  bool Exec(const QString& database, const QStringList& statements, QString* error) const;

 private:
  bool RunIsql(const QStringList& args, const QByteArray& input, QString* error) const;
  // Runs the prepared server and waits until it listens.
  bool Launch(QString* error);
  QProcessEnvironment Environment() const;

  QTemporaryDir dir_;
  QProcess process_;
  quint16 port_ = 0;
};

}  // namespace qzm
