#pragma once
// A real message broker for a test: mosquitto on a free loopback port with its own
// configuration in a temporary folder (anonymous, or a password file), and a small client
// that watches and publishes as home automation would.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <utility>

struct mosquitto;

namespace qzm::test {

class MqttBroker {
 public:
  // With a user the broker takes only that login; without, anyone. With a folder holding
  // server.crt and server.key (see MakeTestCertificates) it speaks TLS only.
  explicit MqttBroker(const QString& user = {}, const QString& password = {},
                      const QString& tlsDir = {});
  ~MqttBroker();
  MqttBroker(const MqttBroker&) = delete;
  MqttBroker& operator=(const MqttBroker&) = delete;

  bool IsReady() const { return ready_; }
  QString Error() const { return error_; }
  quint16 Port() const { return port_; }
  // Starts again on the same port (after Stop).
  bool Start();
  void Stop();

 private:
  QTemporaryDir dir_;
  QProcess process_;
  quint16 port_ = 0;
  bool ready_ = false;
  QString error_;
};

// A certificate authority (ca.crt) and a broker certificate it signed for 127.0.0.1
// (server.crt, server.key), made with openssl into `dir`; false with the reason.
bool MakeTestCertificates(const QString& dir, QString* error);

// Qt events only (for clients of the code under test), until pred holds or for ms.
bool RunEventsUntil(const std::function<bool()>& pred, int timeoutMs = 10000);
void RunEvents(int ms);

class MqttProbe {
 public:
  // Connects and subscribes to everything; Qt events keep running while it waits.
  explicit MqttProbe(quint16 port, const QString& user = {}, const QString& password = {});
  ~MqttProbe();
  MqttProbe(const MqttProbe&) = delete;
  MqttProbe& operator=(const MqttProbe&) = delete;

  bool IsConnected() const { return connected_; }
  // Runs the client and the Qt events until pred holds; false on time-out.
  bool WaitFor(const std::function<bool()>& pred, int timeoutMs = 10000);
  void Pump(int ms);
  void Publish(const QString& topic, const QByteArray& payload, bool retain);

  // The newest payload per topic (an empty payload removes the topic: a cleared retained one).
  QMap<QString, QByteArray> latest;
  // Every message in order, with its retain flag.
  struct Message {
    QString topic;
    QByteArray payload;
    bool retained;
  };
  QList<Message> messages;

  // What the broker holds retained: a fresh subscription's first delivery.
  static QMap<QString, QByteArray> Retained(quint16 port, const QString& user = {},
                                            const QString& password = {});

 private:
  mosquitto* mosq_ = nullptr;
  bool connected_ = false;
};

}  // namespace qzm::test
