#pragma once
// One broker connection on libmosquitto, driven by the Qt event loop: socket notifiers for
// reading and writing, a timer for the library's housekeeping (keep-alive pings, resends), no
// library thread. Every connection attempt gets a fresh library client; a broker that is away
// or refuses is tried again after 1, 2, 4 ... 60 s, so the station's polling never waits on it.
// A TLS failure is named: the CA file missing, the certificate not trusted, its name not the
// broker's.

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <memory>

struct mosquitto;
struct mosquitto_message;

namespace qzm {

struct MqttSettings;

class MqttClient : public QObject {
  Q_OBJECT
 public:
  static constexpr int kFirstRetryMs = 1000;
  static constexpr int kLastRetryMs = 60000;

  // willTopic gets `willPayload` (retained) when the connection ends without a goodbye.
  MqttClient(const MqttSettings& settings, const QString& clientId, const QString& willTopic,
             const QString& willPayload, QObject* parent = nullptr);
  ~MqttClient() override;

  // Starts connecting (and keeps trying until Stop).
  void Start();
  // Publishes `lastWords` (retained) on the will topic when connected, says goodbye so the
  // broker sends no will, and stops trying. Waits at most a second for the words to leave.
  void Stop(const QString& lastWords);

  bool IsConnected() const { return connected_; }
  // False (and nothing queued) while not connected.
  bool Publish(const QString& topic, const QByteArray& payload, bool retain);
  bool Subscribe(const QString& pattern);
  bool Unsubscribe(const QString& pattern);
  // Delay before the next attempt after a failure, in milliseconds (tests).
  int RetryDelayMs() const { return retryMs_; }

 signals:
  void connected();
  // The connection was refused, could not be made or was lost; `reason` for the status log.
  void connectionFailed(const QString& reason, int retryInMs);
  void messageReceived(const QString& topic, const QByteArray& payload, bool retained);

 private:
  static void onConnect(mosquitto*, void* self, int rc);
  static void onDisconnect(mosquitto*, void* self, int rc);
  static void onMessage(mosquitto*, void* self, const mosquitto_message* message);
  static void onLog(mosquitto*, void* self, int level, const char* text);

  void attempt();
  void connectTo(const QString& address);
  void fail(const QString& reason);
  QString reasonOf(int rc) const;  // why the library call that returned rc failed
  void drop();                     // the library client and its notifiers go
  void serviceSocket(bool read);
  void housekeeping();
  void watchWrites();

  const MqttSettings& settings_;
  const QByteArray clientId_;
  const QByteArray willTopic_;
  const QByteArray willPayload_;
  mosquitto* mosq_ = nullptr;
  std::unique_ptr<QSocketNotifier> reader_;
  std::unique_ptr<QSocketNotifier> writer_;
  QTimer misc_;
  QTimer retry_;
  int retryMs_ = kFirstRetryMs;
  int lookup_ = -1;  // a host name lookup under way
  bool running_ = false;
  bool connected_ = false;
  QString lostReason_;  // left by a callback: the broker refused or the connection was lost
  QString tlsReason_;   // why the TLS handshake failed, from the library's log
  bool hostNameFailed_ = false;
};

}  // namespace qzm
