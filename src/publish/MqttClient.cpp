/*
 * Keeps one MQTT session alive on the Qt event loop and starts over after a failure. An attempt
 * runs from attempt(), through a name lookup if the host is not an address, to connectTo(), which
 * builds a library client and hangs socket notifiers on its descriptor. From then on the notifiers
 * and a timer call into the library, whose static callbacks record state in the object or emit
 * signals. Errors meet in fail(), which tears the client down through drop() and arms the retry
 * timer. Publish, Subscribe and Unsubscribe work only between a successful onConnect and the next
 * loss.
 */
#include "MqttClient.h"

#include "MqttSettings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>

#include <mosquitto.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace qzm {

namespace {

constexpr int kKeepAliveSeconds = 30;
// At least once: a message may arrive twice, but is resent until acknowledged while the session
// lasts.
constexpr int kQos = 1;

void InitLibrary() {
  static std::once_flag once;
  // The library's initialisation is process-wide, while clients may be made repeatedly.
  std::call_once(once, [] { mosquitto_lib_init(); });
}

QString ErrorText(int rc) {
  return QString::fromUtf8(mosquitto_strerror(rc));
}

}  // namespace

// The settings are held by reference, so they must outlive this object, and each attempt reads
// their current values.
MqttClient::MqttClient(const MqttSettings& settings, const QString& clientId,
                       const QString& willTopic, const QString& willPayload, QObject* parent)
    : QObject(parent),
      settings_(settings),
      clientId_(clientId.toUtf8()),
      willTopic_(willTopic.toUtf8()),
      willPayload_(willPayload.toUtf8()) {
  InitLibrary();
  misc_.setInterval(1000);
  connect(&misc_, &QTimer::timeout, this, &MqttClient::housekeeping);
  retry_.setSingleShot(true);
  connect(&retry_, &QTimer::timeout, this, &MqttClient::attempt);
}

MqttClient::~MqttClient() {
  // Sends no goodbye: without an earlier Stop() the broker sees a lost connection and publishes
  // the will.
  drop();
}

void MqttClient::Start() {
  running_ = true;
  retryMs_ = kFirstRetryMs;
  attempt();
}

// Begins from a clean slate, so no lookup, socket or failure reason of the previous attempt leaks
// into this one.
void MqttClient::attempt() {
  drop();
  if (!running_) return;
  if (!QHostAddress(settings_.host).isNull()) return connectTo(settings_.host);
  // A name is looked up beside the event loop: a slow or absent name server must not hold up
  // the polling. With TLS the name itself goes to the library, for the certificate check.
  lookup_ = QHostInfo::lookupHost(settings_.host, this, [this](const QHostInfo& info) {
    // Cleared first: the lookup is finished, and drop() must not try to abort it.
    lookup_ = -1;
    if (!running_) return;
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
      return fail(info.errorString());
    connectTo(settings_.tls ? settings_.host : info.addresses().constFirst().toString());
  });
}

void MqttClient::connectTo(const QString& address) {
  // A clean session: the broker keeps no subscriptions across connections, so they have to be made
  // again after each connected(). The last argument comes back to the callbacks as self.
  mosq_ = mosquitto_new(clientId_.constData(), true, this);
  if (!mosq_) return fail(QStringLiteral("out of memory"));
  mosquitto_connect_callback_set(mosq_, &MqttClient::onConnect);
  mosquitto_disconnect_callback_set(mosq_, &MqttClient::onDisconnect);
  mosquitto_message_callback_set(mosq_, &MqttClient::onMessage);
  // The will travels in the connect request, so it has to be set before connecting.
  mosquitto_will_set(mosq_, willTopic_.constData(), int(willPayload_.size()),
                     willPayload_.constData(), kQos, true);
  if (!settings_.user.isEmpty()) {
    const QByteArray user = settings_.user.toUtf8();
    const QByteArray password = settings_.password.toUtf8();
    mosquitto_username_pw_set(mosq_, user.constData(),
                              settings_.password.isEmpty() ? nullptr : password.constData());
  }
  if (settings_.tls) {
    // The library only says its arguments are invalid when the file is not there.
    if (!settings_.caFile.isEmpty()) {
      const QFileInfo ca(settings_.caFile);
      if (!ca.exists())
        return fail(QStringLiteral("TLS: the CA file %1 does not exist").arg(settings_.caFile));
      if (!ca.isFile() || !ca.isReadable())
        return fail(QStringLiteral("TLS: the CA file %1 cannot be read").arg(settings_.caFile));
    }
    mosquitto_log_callback_set(mosq_, &MqttClient::onLog);
    const QByteArray caFile = QFile::encodeName(settings_.caFile);
    // The library needs a CA file or a CA directory; with no file configured the system directory
    // stands in.
    const int rc =
        mosquitto_tls_set(mosq_, caFile.isEmpty() ? nullptr : caFile.constData(),
                          caFile.isEmpty() ? "/etc/ssl/certs" : nullptr, nullptr, nullptr, nullptr);
    if (rc != MOSQ_ERR_SUCCESS) return fail(ErrorText(rc));
  }
  // The connect does not wait for the broker: the socket notifiers see it complete.
  const QByteArray host = address.toUtf8();
  const int rc =
      mosquitto_connect_async(mosq_, host.constData(), settings_.port, kKeepAliveSeconds);
  if (rc != MOSQ_ERR_SUCCESS) return fail(reasonOf(rc));
  // The descriptor exists only after the connect call, so the notifiers cannot be made earlier.
  const int fd = mosquitto_socket(mosq_);
  if (fd < 0) return fail(QStringLiteral("no socket"));
  reader_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  writer_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
  connect(reader_.get(), &QSocketNotifier::activated, this, [this] { serviceSocket(true); });
  connect(writer_.get(), &QSocketNotifier::activated, this, [this] { serviceSocket(false); });
  misc_.start();
  watchWrites();
}

void MqttClient::serviceSocket(bool read) {
  if (!mosq_) return;
  const int rc = read ? mosquitto_loop_read(mosq_, 1) : mosquitto_loop_write(mosq_, 1);
  // The reason is checked as well as rc, since a callback may have recorded a refusal during a
  // call that itself returned success.
  if (rc != MOSQ_ERR_SUCCESS || !lostReason_.isEmpty()) return fail(reasonOf(rc));
  watchWrites();
}

void MqttClient::housekeeping() {
  if (!mosq_) return;
  const int rc = mosquitto_loop_misc(mosq_);
  if (rc != MOSQ_ERR_SUCCESS || !lostReason_.isEmpty()) return fail(reasonOf(rc));
  watchWrites();
}

void MqttClient::watchWrites() {
  // A writable socket would fire the notifier continuously, so it is enabled only while the
  // library has something to send. Hence this is called again after whatever may have queued
  // output.
  if (mosq_ && writer_) writer_->setEnabled(mosquitto_want_write(mosq_));
}

QString MqttClient::reasonOf(int rc) const {
  // The most specific reason wins: a certificate failure also ends as a lost connection, which
  // would hide the cause. errno is only meaningful right after the failed call, so call this
  // before anything else that could change it.
  if (!tlsReason_.isEmpty()) return tlsReason_;
  if (!lostReason_.isEmpty()) return lostReason_;
  return rc == MOSQ_ERR_ERRNO ? QString::fromLocal8Bit(strerror(errno)) : ErrorText(rc);
}

void MqttClient::fail(const QString& reason) {
  const bool wasRunning = running_;
  // Clears lostReason_ and tlsReason_, so `reason` must not refer to either; reasonOf() returns a
  // copy.
  drop();
  if (!wasRunning) return;
  // The delay used now is the one before doubling: 1000, 2000, 4000 and so on to 32000, then 60000
  // because 64000 is capped.
  const int delay = retryMs_;
  retryMs_ = std::min(retryMs_ * 2, kLastRetryMs);
  // Armed before the signal, so a slot that calls Stop() also cancels this retry.
  retry_.start(delay);
  emit connectionFailed(reason, delay);
}

// Can be called in any state, also twice in a row. It leaves running_ and the retry timer alone;
// those belong to Start(), Stop() and fail().
void MqttClient::drop() {
  if (lookup_ >= 0) QHostInfo::abortHostLookup(lookup_);
  lookup_ = -1;
  connected_ = false;
  lostReason_.clear();
  tlsReason_.clear();
  hostNameFailed_ = false;
  misc_.stop();
  // The notifiers go before the library closes the descriptor they watch.
  reader_.reset();
  writer_.reset();
  if (mosq_) {
    mosquitto* old = mosq_;
    mosq_ = nullptr;
    mosquitto_destroy(old);
  }
}

// The callbacks run inside the library's read, write and housekeeping calls; a refusal or a
// loss only leaves its reason there, and the failing call's caller ends the client.
void MqttClient::onConnect(mosquitto*, void* self, int rc) {
  auto* client = static_cast<MqttClient*>(self);
  if (rc != 0) {
    // Refused by the broker (bad login, not authorised ...).
    client->lostReason_ = QString::fromUtf8(mosquitto_connack_string(rc));
    return;
  }
  client->connected_ = true;
  // Only an accepted login resets the delay; a broker that is reachable but refuses keeps being
  // tried more slowly.
  client->retryMs_ = kFirstRetryMs;
  // Slots connected directly run inside the library's read call, so the client must survive them.
  emit client->connected();
}

void MqttClient::onDisconnect(mosquitto*, void* self, int rc) {
  auto* client = static_cast<MqttClient*>(self);
  // An rc of 0 means we asked for the disconnect, which is no failure. A reason already left by
  // onConnect is kept.
  client->connected_ = false;
  if (rc != 0 && client->lostReason_.isEmpty())
    client->lostReason_ = QStringLiteral("connection lost");
}

// The library tells why a TLS handshake failed only in its log: the certificate check's
// "certificate verify failed" from OpenSSL, preceded by its own line when it was the name.
void MqttClient::onLog(mosquitto*, void* self, int level, const char* text) {
  if (level != MOSQ_LOG_ERR || !text) return;
  auto* client = static_cast<MqttClient*>(self);
  // For other OpenSSL errors the text after the last colon is kept, giving "TLS: wrong version
  // number" for the sample below, and the first such line wins.
  const QString line = QString::fromUtf8(text);
  if (line.contains(QLatin1String("host name verification failed"))) {
    client->hostNameFailed_ = true;
    client->tlsReason_ =
        QStringLiteral("TLS: name mismatch: the broker's certificate is not made out to %1")
            .arg(client->settings_.host);
  } else if (line.contains(QLatin1String("certificate verify failed"))) {
    // The general line follows the name mismatch and would otherwise replace the more exact
    // reason.
    if (client->hostNameFailed_) return;
    client->tlsReason_ =
        QStringLiteral(
            "TLS: the broker's certificate is not trusted (not signed by %1, or out "
            "of date)")
            .arg(client->settings_.caFile.isEmpty() ? QStringLiteral("the system's authorities")
                                                    : client->settings_.caFile);
  } else if (line.startsWith(QLatin1String("OpenSSL Error")) && client->tlsReason_.isEmpty()) {
    // "OpenSSL Error[0]: error:0A00010B:SSL routines::wrong version number"
    client->tlsReason_ = QStringLiteral("TLS: ") + line.section(QLatin1Char(':'), -1).trimmed();
  }
}

void MqttClient::onMessage(mosquitto*, void* self, const mosquitto_message* message) {
  auto* client = static_cast<MqttClient*>(self);
  // Copied, because the message belongs to the library and is gone after the callback. The length
  // is explicit, as a payload may hold NUL bytes.
  const QByteArray payload(static_cast<const char*>(message->payload), message->payloadlen);
  emit client->messageReceived(QString::fromUtf8(message->topic), payload, message->retain);
}

bool MqttClient::Publish(const QString& topic, const QByteArray& payload, bool retain) {
  if (!mosq_ || !connected_) return false;
  const QByteArray t = topic.toUtf8();
  const int rc = mosquitto_publish(mosq_, nullptr, t.constData(), int(payload.size()),
                                   payload.constData(), kQos, retain);
  watchWrites();
  // True means the library took the message, not that the broker has it.
  return rc == MOSQ_ERR_SUCCESS;
}

bool MqttClient::Subscribe(const QString& pattern) {
  if (!mosq_ || !connected_) return false;
  const QByteArray p = pattern.toUtf8();
  const int rc = mosquitto_subscribe(mosq_, nullptr, p.constData(), kQos);
  watchWrites();
  return rc == MOSQ_ERR_SUCCESS;
}

bool MqttClient::Unsubscribe(const QString& pattern) {
  if (!mosq_ || !connected_) return false;
  const QByteArray p = pattern.toUtf8();
  const int rc = mosquitto_unsubscribe(mosq_, nullptr, p.constData());
  watchWrites();
  return rc == MOSQ_ERR_SUCCESS;
}

void MqttClient::Stop(const QString& lastWords) {
  // Cleared first, so that nothing from here on schedules another attempt.
  running_ = false;
  retry_.stop();
  if (mosq_ && connected_) {
    // The same topic the will would use, retained, so the last words replace the earlier status.
    // It must precede the disconnect, after which nothing more can be published.
    Publish(QString::fromUtf8(willTopic_), lastWords.toUtf8(), true);
    mosquitto_disconnect(mosq_);
    // Out before the process ends: the words and the goodbye are small, the broker near.
    QElapsedTimer waited;
    waited.start();
    // The event loop does not run during this wait, so the notifiers cannot send and the output is
    // pushed by hand.
    while (mosq_ && mosquitto_want_write(mosq_) && waited.elapsed() < 1000)
      if (mosquitto_loop_write(mosq_, 1) != MOSQ_ERR_SUCCESS) break;
  }
  drop();
}

}  // namespace qzm
