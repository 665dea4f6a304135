/*
 * Starts a mosquitto process on a loopback port and watches it through a libmosquitto client
 * driven by hand on the calling thread. The broker's constructor writes the configuration, with an
 * optional password file and TLS lines, and then calls Start, which returns once a plain TCP
 * connection succeeds. The probe has no network thread: its callbacks run inside mosquitto_loop,
 * so its lists change only while Pump runs, directly or through WaitFor, Publish or the
 * constructor. Tests that use another Qt client in the same process need the event loop turned as
 * well, which Pump and RunEventsUntil both do.
 */
#include "MqttBroker.h"
#include "support/ChildProcess.h"

#include "SimProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QThread>

#include <mosquitto.h>
#include <pwd.h>
#include <unistd.h>

namespace qzm::test {

namespace {

// The explicit folder list replaces PATH in the search, so the sbin folders are covered even when
// the test's PATH lacks them. The result is empty when the program is in none of the three.
QString Program(const char* name) {
  return QStandardPaths::findExecutable(
      QString::fromLatin1(name),
      {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/sbin")});
}

}  // namespace

bool MakeTestCertificates(const QString& dir, QString* error) {
  const QString openssl = Program("openssl");
  if (openssl.isEmpty()) {
    *error = QStringLiteral("openssl is not installed (scripts/setup-deps)");
    return false;
  }
  QFile ext(dir + QStringLiteral("/server.ext"));
  if (!ext.open(QIODevice::WriteOnly) || ext.write("subjectAltName=IP:127.0.0.1\n") < 0) {
    *error = QStringLiteral("cannot write server.ext");
    return false;
  }
  // The text may still sit in QFile's buffer. Closing writes it out before the third openssl step
  // reads server.ext; the destructor would do so only after the steps had run.
  ext.close();
  const QStringList key = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
  // The order matters: the first step makes the authority's key and self-signed certificate, the
  // second the server's key and signing request, and the third signs that request with the files
  // of both. The names are relative to the working folder set below.
  const QList<QStringList> steps = {
      QStringList{"req", "-x509"} + key +
          QStringList{"-keyout", "ca.key", "-out", "ca.crt", "-days", "2", "-subj", "/CN=Test CA"},
      QStringList{"req"} + key +
          QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"},
      {"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial",
       "-out", "server.crt", "-days", "2", "-extfile", "server.ext"},
  };
  for (const QStringList& args : steps) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(openssl, args);
    // waitForFinished is also false when the program could not be started, so this covers a failed
    // start, a run over 30 seconds and an error exit. The first failure ends the sequence, since
    // the later steps need the files of the earlier ones.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
      *error = QStringLiteral("openssl %1: %2").arg(args.join(' '), p.readAllStandardError());
      return false;
    }
  }
  return true;
}

MqttBroker::MqttBroker(const QString& user, const QString& password, const QString& tlsDir) {
  port_ = SimProcess::FreeTcpPort();
  // Started as root the broker would become the user "mosquitto", who cannot read our files.
  const passwd* me = getpwuid(getuid());
  // The port is fixed in the file here, so a Start after Stop reuses the same file and comes back
  // where the clients expect it.
  QString config = QStringLiteral("listener %1 127.0.0.1\npersistence false\nuser %2\n")
                       .arg(port_)
                       .arg(QString::fromLocal8Bit(me ? me->pw_name : "root"));
  if (user.isEmpty()) {
    config += QStringLiteral("allow_anonymous true\n");
  } else {
    const QString passwords = dir_.filePath(QStringLiteral("passwords"));
    QProcess mk;
    // -c creates the password file afresh and -b takes the password from the arguments, so the
    // tool does not prompt and the wait below can end.
    mk.start(Program("mosquitto_passwd"),
             {QStringLiteral("-b"), QStringLiteral("-c"), passwords, user, password});
    if (!mk.waitForFinished(10000) || mk.exitCode() != 0) {
      error_ = QStringLiteral("mosquitto_passwd failed: ") + mk.readAllStandardError();
      return;
    }
    config += QStringLiteral("allow_anonymous false\npassword_file %1\n").arg(passwords);
  }
  // Both %1 marks are replaced by the single arg, so one folder serves certificate and key.
  if (!tlsDir.isEmpty())
    config += QStringLiteral("certfile %1/server.crt\nkeyfile %1/server.key\n").arg(tlsDir);
  QFile file(dir_.filePath(QStringLiteral("mosquitto.conf")));
  if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) < 0) {
    error_ = QStringLiteral("cannot write the broker's configuration");
    return;
  }
  file.close();
  Start();
}

MqttBroker::~MqttBroker() {
  Stop();
}

bool MqttBroker::Start() {
  const QString program = Program("mosquitto");
  if (program.isEmpty()) {
    error_ = QStringLiteral("mosquitto is not installed (scripts/setup-deps)");
    return false;
  }
  // Standard error is merged in so that the readAll in the failure message below also holds what
  // the broker printed there.
  process_.setProcessChannelMode(QProcess::MergedChannels);
  EndWithThisProcess(process_);
  process_.start(program, {QStringLiteral("-c"), dir_.filePath(QStringLiteral("mosquitto.conf"))});
  if (!process_.waitForStarted(5000)) {
    error_ = process_.errorString();
    return false;
  }
  // Ready once it takes connections.
  const QDeadlineTimer deadline(10000);
  // The state check ends the wait early when the broker exits at once, for example over a
  // configuration it rejects, instead of using up the ten seconds.
  while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), port_);
    if (probe.waitForConnected(200)) {
      ready_ = true;
      return true;
    }
    QThread::msleep(50);
  }
  error_ = QStringLiteral("mosquitto did not start: ") + process_.readAll();
  return false;
}

void MqttBroker::Stop() {
  ready_ = false;
  if (process_.state() == QProcess::NotRunning) return;
  // The polite request comes first; kill follows only after five seconds without an exit. Waiting
  // after the kill as well lets the process be gone before a new Start or the destruction of
  // process_.
  process_.terminate();
  if (!process_.waitForFinished(5000)) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

bool RunEventsUntil(const std::function<bool()>& pred, int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  // The predicate is tested before the deadline, so it is evaluated at least once, even with a
  // time-out of 0.
  while (!pred()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

void RunEvents(int ms) {
  // A predicate that never holds turns the time-out into the duration.
  RunEventsUntil([] { return false; }, ms);
}

MqttProbe::MqttProbe(quint16 port, const QString& user, const QString& password) {
  mosquitto_lib_init();
  // With no client id a clean session is required, and the library makes up an id, so several
  // probes can be connected at once. The last argument comes back as `self` in the callbacks,
  // which is why a probe must not be copied or moved.
  mosq_ = mosquitto_new(nullptr, true, this);
  if (!user.isEmpty())
    mosquitto_username_pw_set(mosq_, user.toUtf8().constData(), password.toUtf8().constData());
  // Subscribing waits for the broker's acceptance, which arrives here. A refused login has a
  // non-zero rc and leaves connected_ false. The filter "#" matches all topics except those
  // starting with "$".
  mosquitto_connect_callback_set(mosq_, [](mosquitto* m, void* self, int rc) {
    if (rc != 0) return;
    static_cast<MqttProbe*>(self)->connected_ = true;
    mosquitto_subscribe(m, nullptr, "#", 1);
  });
  mosquitto_message_callback_set(
      mosq_, [](mosquitto*, void* self, const mosquitto_message* message) {
        auto* probe = static_cast<MqttProbe*>(self);
        const QString topic = QString::fromUtf8(message->topic);
        // The library frees the message after the callback returns, so topic and payload are
        // copied.
        const QByteArray payload(static_cast<const char*>(message->payload), message->payloadlen);
        probe->messages.push_back({topic, payload, message->retain});
        if (payload.isEmpty())
          probe->latest.remove(topic);
        else
          probe->latest.insert(topic, payload);
      });
  // Success here only means that the request went out. The acceptance is read by the loop inside
  // WaitFor, which sets connected_ through the callback.
  if (mosquitto_connect(mosq_, "127.0.0.1", port, 30) == MOSQ_ERR_SUCCESS)
    WaitFor([this] { return connected_; }, 5000);
}

MqttProbe::~MqttProbe() {
  mosquitto_disconnect(mosq_);
  // One more turn of the loop, waiting at most 50 ms, gives a disconnect packet still queued the
  // chance to leave before the client is freed.
  mosquitto_loop(mosq_, 50, 1);
  mosquitto_destroy(mosq_);
}

bool MqttProbe::WaitFor(const std::function<bool()>& pred, int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!pred()) {
    if (deadline.hasExpired()) return false;
    Pump(10);
  }
  return true;
}

void MqttProbe::Pump(int ms) {
  const QDeadlineTimer deadline(ms);
  // The body runs before the deadline is looked at, so even Pump(0) gives the client and Qt one
  // turn each.
  do {
    mosquitto_loop(mosq_, 5, 1);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  } while (!deadline.hasExpired());
}

void MqttProbe::Publish(const QString& topic, const QByteArray& payload, bool retain) {
  // The 1 is the QoS, which the broker acknowledges; the Pump that follows gives the exchange time
  // to take place.
  mosquitto_publish(mosq_, nullptr, topic.toUtf8().constData(), int(payload.size()),
                    payload.constData(), 1, retain);
  Pump(50);
}

QMap<QString, QByteArray> MqttProbe::Retained(quint16 port, const QString& user,
                                              const QString& password) {
  MqttProbe probe(port, user, password);
  // The retained messages come right after the subscription; half a second of quiet ends them.
  qsizetype seen = -1;
  // Starting at -1 forces at least one round. If 3 messages are in already, seen becomes 3 and
  // half a second is pumped; with still 3 the loop ends, with 5 it goes round again.
  while (seen != probe.messages.size()) {
    seen = probe.messages.size();
    probe.Pump(500);
  }
  QMap<QString, QByteArray> retained;
  // The broker sets the retain flag on what it delivers because of a new subscription, and clears
  // it on messages published while this one stands, so live traffic is left out.
  for (const Message& m : probe.messages)
    if (m.retained && !m.payload.isEmpty()) retained.insert(m.topic, m.payload);
  return retained;
}

}  // namespace qzm::test
