#pragma once
// The page's live updates over WebSockets. A short timer compares each tile with what the
// browsers last got and sends only what changed, once for all of them: a tile follows its
// answer within a fifth of a second, and the cost does not grow with the number of answers.
// A cycle in the history is said once it is written, so the charts read their new point.

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class QWebSocket;

namespace qzm {

class SharedState;
class WebApi;

class WebLive : public QObject {
  Q_OBJECT
 public:
  static constexpr int kTickMs = 200;
  static constexpr int kMaxClients = 200;
  // How long a browser has to show its token where a login is needed.
  static constexpr int kTokenWaitMs = 5000;

  // token: what a logged-in page was given (empty: no login needed).
  WebLive(const SharedState& state, WebApi& api, QByteArray token, QObject* parent = nullptr);
  ~WebLive() override;

  void Add(std::unique_ptr<QWebSocket> socket);
  int Clients() const { return static_cast<int>(clients_.size()); }

 private:
  struct Client {
    std::unique_ptr<QWebSocket> socket;
    bool admitted = false;
  };
  struct Tile {
    double power = -1;
    double kwh = -1;
    int status = -1;
    int heard = -1;
    QString id;
  };
  void tick();
  void admit(Client& client);
  void drop(QWebSocket* socket);
  void broadcast(const QByteArray& message);
  QByteArray hello() const;

  const SharedState& state_;
  WebApi& api_;
  QByteArray token_;
  std::vector<Client> clients_;
  QVector<Tile> sent_;
  QByteArray plantSent_;
  mutable QByteArray hello_;  // the whole plant, built once for all who connect before a tick
  QDateTime cycleSeen_;
  bool cyclePending_ = false;
  QTimer timer_;
};

}  // namespace qzm
