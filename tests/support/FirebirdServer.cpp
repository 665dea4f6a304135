/*
 * Sets up a private Firebird installation in a temporary folder and runs the server from it as a
 * child process. Start() prepares folders, configuration and security database once and then calls
 * Launch(), which Restart() uses again on the same files and port. isql and the server share one
 * environment, which points them at these folders. Administration goes two ways: RunIsql() pipes
 * scripts to isql-fb, and Exec() uses a Qt connection through the running server, so it needs a
 * successful Start() first.
 */
#include "FirebirdServer.h"
#include "support/ChildProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace qzm {

namespace {

// Where Debian's firebird3.0-server package puts the server, its root and the script of the
// security database; isql-fb comes with it (firebird3.0-utils).
const QString kServerBinary = QStringLiteral("/usr/sbin/firebird");
const QString kIsql = QStringLiteral("/usr/bin/isql-fb");
const QString kPackageRoot = QStringLiteral(FIREBIRD_PACKAGE_ROOT);
const QString kSecuritySql = QStringLiteral("/usr/share/firebird/3.0/security.sql");

// Binding to port 0 lets the system pick an unused port. The probe closes on return, which
// releases the port for the server to bind.
quint16 FreePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

// Makes an SQL string literal by doubling the quotes inside: it's becomes 'it''s'. The text is
// taken by value because replace() changes it in place.
QString Quoted(QString text) {
  return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) +
         QLatin1Char('\'');
}

}  // namespace

// The server has to end before its folders go. Members are destroyed in reverse order of
// declaration, so dir_, declared before process_, removes the folder last.
FirebirdServer::~FirebirdServer() {
  Stop();
}

QString FirebirdServer::Unavailable() {
  const QStringList needed = {kServerBinary, kIsql, kSecuritySql,
                              kPackageRoot + QStringLiteral("/plugins")};
  for (const QString& path : needed)
    if (!QFileInfo::exists(path))
      return QStringLiteral(
                 "the Firebird server package (firebird3.0-server) is not installed: "
                 "%1 is missing; scripts/setup-deps installs it")
          .arg(path);
  return {};
}

QProcessEnvironment FirebirdServer::Environment() const {
  // The server and isql read their configuration from FIREBIRD, keep their lock tables in
  // FIREBIRD_LOCK and sort in FIREBIRD_TMP: all of them ours, none shared with the system.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("FIREBIRD"), dir_.filePath(QStringLiteral("root")));
  env.insert(QStringLiteral("FIREBIRD_LOCK"), dir_.filePath(QStringLiteral("lock")));
  env.insert(QStringLiteral("FIREBIRD_TMP"), dir_.filePath(QStringLiteral("tmp")));
  // Firebird's client takes a missing user or password from these two variables. Values inherited
  // from the shell running the tests would change whom isql logs in as.
  env.remove(QStringLiteral("ISC_USER"));
  env.remove(QStringLiteral("ISC_PASSWORD"));
  return env;
}

bool FirebirdServer::RunIsql(const QStringList& args, const QByteArray& input,
                             QString* error) const {
  QProcess isql;
  isql.setProcessEnvironment(Environment());
  isql.setProcessChannelMode(QProcess::MergedChannels);
  // With -bail isql gives up at the first failing statement instead of going on to the next, so
  // the exit code checked below speaks for the whole script.
  isql.start(kIsql, QStringList{QStringLiteral("-q"), QStringLiteral("-bail")} + args);
  isql.write(input);
  // Closing the channel gives isql its end of input. Without it isql would wait for more
  // statements until the timeout below.
  isql.closeWriteChannel();
  if (isql.waitForFinished(60000) && isql.exitStatus() == QProcess::NormalExit &&
      isql.exitCode() == 0)
    return true;
  if (error) *error = QStringLiteral("isql-fb: ") + QString::fromLocal8Bit(isql.readAll());
  return false;
}

bool FirebirdServer::Start(QString* error) {
  if (const QString why = Unavailable(); !why.isEmpty()) {
    if (error) *error = why;
    return false;
  }
  if (!dir_.isValid()) {
    if (error) *error = QStringLiteral("no temporary folder");
    return false;
  }
  const QDir base(dir_.path());
  for (const char* sub : {"root", "lock", "tmp", "data"}) base.mkpath(QString::fromLatin1(sub));

  // The packaged root, entry by entry, except the configuration, which is ours.
  const QDir packaged(kPackageRoot);
  // Links are enough for what the server only reads. The two skipped names must stay free, because
  // real files are written under them below and opening a link would reach the packaged file.
  for (const QString& entry : packaged.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
    if (entry == QLatin1String("firebird.conf") || entry == QLatin1String("databases.conf"))
      continue;
    QFile::link(packaged.filePath(entry), base.filePath(QStringLiteral("root/") + entry));
  }
  // Chosen once and kept in port_, so a restarted server comes back where clients expect it.
  port_ = FreePort();
  const QString security = base.filePath(QStringLiteral("security3.fdb"));
  QFile conf(base.filePath(QStringLiteral("root/firebird.conf")));
  if (!conf.open(QIODevice::WriteOnly)) {
    if (error) *error = QStringLiteral("cannot write ") + conf.fileName();
    return false;
  }
  // The number fills %1 first, then the two-argument arg() fills %2 and %3 in a single pass, so a
  // percent sign in the path is not taken for a placeholder.
  conf.write(QStringLiteral("RemoteServicePort = %1\n"
                            "RemoteBindAddress = 127.0.0.1\n"
                            "SecurityDatabase = %2\n"
                            "ServerMode = Super\n"
                            "WireCrypt = %3\n")
                 .arg(port_)
                 .arg(security, wireCrypt_)
                 .toUtf8());
  conf.close();
  // Opening for writing creates the file, and it stays empty: no database aliases are defined.
  QFile(base.filePath(QStringLiteral("root/databases.conf"))).open(QIODevice::WriteOnly);

  // The security database as the package's installer makes it, then SYSDBA's password.
  if (!RunIsql({}, "CREATE DATABASE " + Quoted(security).toUtf8() + ";\n", error) ||
      !RunIsql({QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-i"),
                kSecuritySql, security},
               {}, error) ||
      !RunIsql({QStringLiteral("-user"), QStringLiteral("SYSDBA"), security},
               "CREATE OR ALTER USER SYSDBA PASSWORD " + Quoted(Password()).toUtf8() +
                   " USING PLUGIN Srp;\nCOMMIT;\n",
               error))
    return false;
  // The server starts only now. The isql runs above name the security database by its plain path,
  // without a host, so they need no server.
  return Launch(error);
}

// Relies on the folders, configuration and port left by an earlier Start(); it prepares nothing
// itself.
bool FirebirdServer::Restart(QString* error) {
  Stop();
  return Launch(error);
}

bool FirebirdServer::Launch(QString* error) {
  process_.setProcessEnvironment(Environment());
  process_.setProcessChannelMode(QProcess::MergedChannels);
  // Has to be set before start(), since the modifier runs in the child between fork and exec.
  test::EndWithThisProcess(process_);
  process_.start(kServerBinary, {});
  if (!process_.waitForStarted(5000)) {
    if (error) *error = QStringLiteral("cannot run ") + kServerBinary;
    return false;
  }
  QElapsedTimer timer;
  timer.start();
  // Started does not mean listening, so the port is tried until a connection succeeds. A refused
  // connection on loopback fails at once, hence the pause between tries. A server that has already
  // exited ends the wait early.
  while (timer.elapsed() < 15000) {
    if (process_.state() != QProcess::Running) break;
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port_);
    if (probe.waitForConnected(200)) return true;
    QThread::msleep(50);
  }
  if (error)
    *error = QStringLiteral("the server did not listen on port %1: %2")
                 .arg(port_)
                 .arg(QString::fromLocal8Bit(process_.readAll()));
  Stop();
  return false;
}

void FirebirdServer::Stop(int graceMs) {
  // Makes a second call harmless, as when the destructor follows an explicit Stop().
  if (process_.state() == QProcess::NotRunning) return;
  process_.terminate();
  // With clients attached the server now and then takes the signal and never ends (its
  // listener sleeps on): after a moment it is killed, which its clients see alike.
  if (!process_.waitForFinished(graceMs)) {
    // SIGKILL also ends a server that a test has halted with SIGSTOP, where SIGTERM would stay
    // pending.
    process_.kill();
    process_.waitForFinished(5000);
  }
}

QString FirebirdServer::Server() const {
  return QStringLiteral("127.0.0.1/%1").arg(port_);
}

QString FirebirdServer::DataDir() const {
  return dir_.filePath(QStringLiteral("data"));
}

QString FirebirdServer::DatabaseName(const QString& file) const {
  return Server() + QLatin1Char(':') + QDir(DataDir()).filePath(file);
}

QString FirebirdServer::LockDir() const {
  return dir_.filePath(QStringLiteral("lock"));
}

bool FirebirdServer::CreateDatabase(const QString& file, QString* error) const {
  // The statement itself carries the login, so isql needs no user arguments, and the host in the
  // name makes the server create the file.
  return RunIsql({},
                 "CREATE DATABASE " + Quoted(DatabaseName(file)).toUtf8() +
                     " USER 'SYSDBA' PASSWORD " + Quoted(Password()).toUtf8() +
                     " DEFAULT CHARACTER SET UTF8;\n",
                 error);
}

bool FirebirdServer::Exec(const QString& database, const QStringList& statements,
                          QString* error) const {
  const QString name = QStringLiteral("firebird-server-admin");
  bool ok = true;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
    db.setDatabaseName(DatabaseName(database));
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setPassword(Password());
    if (!db.open()) {
      ok = false;
      if (error) *error = db.lastError().text();
    }
    for (const QString& sql : statements) {
      if (!ok) break;
      QSqlQuery q(db);
      // Each statement has its own transaction, so those before a failing one stay committed and
      // those after it are not run. This also lets a statement use a table created by the one
      // before.
      if (!db.transaction() || !q.exec(sql) || !db.commit()) {
        ok = false;
        if (error) *error = q.lastError().text() + QStringLiteral(" in: ") + sql;
      }
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  return ok;
}

}  // namespace qzm
