#pragma once
// The web page on Qt's HTTP server, on the event loop: GET only, each request answered at
// once from memory or one history read, the live updates pushed over WebSockets. A login
// (HTTP Basic, over HTTPS where a certificate is set) is asked for when one is configured; a
// wrong one is answered after a pause, without holding the loop, and nothing more is read
// from that connection meanwhile.

#include "WebApi.h"
#include "WebSettings.h"

#include <QAbstractHttpServer>
#include <QSet>

#include <memory>

namespace qzm {

class SharedState;
class WebLive;

class WebServer : public QAbstractHttpServer {
  Q_OBJECT
 public:
  static constexpr int kRefusalDelayMs = 1000;
  static constexpr int kMaxHeaderBytes = 8 * 1024;
  static constexpr int kMaxQueryBytes = 1024;

  WebServer(const WebSettings& settings, const SharedState& state, WebPlant plant, QString chartJs,
            QObject* parent = nullptr);
  ~WebServer() override;

  // Where many clients share one address (the benchmark's browsers on loopback); before Start.
  void SetConnectionsPerClient(int n) { perClient_ = n; }
  // Listens as the settings say; false with the reason (the log line's text) otherwise.
  bool Start(QString* problem);
  quint16 Port() const { return port_; }
  // The page's address, as the log and the demo print it.
  QString Address() const;
  WebLive& Live() { return *live_; }
  void DayBegan() { api_.DayBegan(); }

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  bool loggedIn(const QHttpServerRequest& request);
  void refuseLater(QTcpSocket* socket);
  void reply(const QHttpServerRequest& request, QTcpSocket* socket, const WebReply& reply);

  const WebSettings settings_;
  const SharedState& state_;
  WebApi api_;
  QByteArray token_;        // the live updates' token of logged-in pages
  QByteArray authKey_;      // keys the remembered logins
  QSet<QByteArray> known_;  // logins already checked, as keyed hashes
  std::unique_ptr<WebLive> live_;
  quint16 port_ = 0;
  int perClient_;
};

}  // namespace qzm
