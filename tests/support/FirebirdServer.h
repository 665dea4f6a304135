#pragma once
// A real Firebird server for a test, run as the test's own child process: its own root folder
// (the packaged plugins and messages, a firebird.conf of its own), lock, temp and data folders,
// a security database with a known SYSDBA password, listening on a free loopback port. The
// system's service and port 3050 are never used. Stopped and removed when destroyed. It can be
// stopped and started again on the same folders and port (a server restart as clients see it).

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <utility>

namespace qzm {

class FirebirdServer {
 public:
  // `wireCrypt`: the server's WireCrypt setting (Required, Enabled or Disabled).
  explicit FirebirdServer(QString wireCrypt = QStringLiteral("Required"))
      : wireCrypt_(std::move(wireCrypt)) {}
  ~FirebirdServer();
  FirebirdServer(const FirebirdServer&) = delete;
  FirebirdServer& operator=(const FirebirdServer&) = delete;

  // Why the server package cannot be used here (empty when it can): tests skip with this.
  static QString Unavailable();

  // Prepares the folders and the security database and starts the server; false with the
  // reason (and the server's output) when it does not listen within a few seconds.
  bool Start(QString* error);
  // Asks the server to end (SIGTERM) and kills it when it has not ended within `graceMs`.
  void Stop(int graceMs = 1000);
  // Starts the server again (stopped first when it runs) with its configuration, data and
  // port: connections made before are broken, the databases are kept. False with the reason.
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
  // Runs the server on the prepared folders until it listens.
  bool Launch(QString* error);
  QProcessEnvironment Environment() const;

  const QString wireCrypt_;
  QTemporaryDir dir_;
  QProcess process_;
  quint16 port_ = 0;
};

}  // namespace qzm
