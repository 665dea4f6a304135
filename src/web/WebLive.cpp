/*
 * Keeps the connected browsers up to date with the plant. Add takes each socket in and admits it,
 * at once where no token is set, otherwise when its text matches the token; admission sends the
 * whole plant from hello. From then on each tick compares the slots with sent_, one record shared
 * by all browsers, and broadcasts the differences to the admitted ones. The timer runs only while
 * clients_ holds someone: Add starts it and drop stops it with the last one.
 */
#include "WebLive.h"

#include "WebApi.h"
#include "WebJson.h"
#include "core/SharedState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>

#include <algorithm>

namespace qzm {

WebLive::WebLive(const SharedState& state, WebApi& api, QByteArray token, QObject* parent)
    : QObject(parent), state_(state), api_(api), token_(std::move(token)) {
  timer_.setInterval(kTickMs);
  connect(&timer_, &QTimer::timeout, this, &WebLive::tick);
  // A cycle that ended before the start is already known, so the first tick does not announce it.
  cycleSeen_ = state_.LastCycleEnd;
}

WebLive::~WebLive() {
  // The sockets are deleted with clients_ after this body. Unhooked first, a dying socket cannot
  // call drop on a list that is being destroyed.
  for (Client& c : clients_) c.socket->disconnect(this);
}

void WebLive::Add(std::unique_ptr<QWebSocket> socket) {
  // Sockets still waiting for their token count too, so they cannot pile up beyond the limit.
  if (static_cast<int>(clients_.size()) >= kMaxClients) {
    socket->close(QWebSocketProtocol::CloseCodeTooMuchData);
    return;
  }
  QWebSocket* raw = socket.get();
  // Browsers send nothing but the token: anything more is cut.
  raw->setMaxAllowedIncomingMessageSize(256);
  raw->setMaxAllowedIncomingFrameSize(256);
  clients_.push_back({std::move(socket), token_.isEmpty()});
  connect(raw, &QWebSocket::disconnected, this, [this, raw] { drop(raw); });
  connect(raw, &QWebSocket::textMessageReceived, this, [this, raw](const QString& text) {
    // Looked up by pointer on each message: clients_ moves its entries when it grows or loses one,
    // so a kept Client reference would dangle.
    auto it = std::find_if(clients_.begin(), clients_.end(),
                           [raw](const Client& c) { return c.socket.get() == raw; });
    if (it == clients_.end() || it->admitted) return;
    const QByteArray given = text.toUtf8();
    // Compared in constant time, like the password.
    unsigned char difference = given.size() == token_.size() ? 0 : 1;
    // Runs over the shorter length only. Against a token of 48 characters, 47 right ones still
    // fail, as the unequal sizes already set the difference to 1.
    for (int i = 0; i < std::min(given.size(), token_.size()); ++i)
      difference |= static_cast<unsigned char>(given.at(i) ^ token_.at(i));
    if (difference != 0) {
      raw->close(QWebSocketProtocol::CloseCodePolicyViolated);
      return;
    }
    admit(*it);
  });
  if (clients_.back().admitted) {
    admit(clients_.back());
  } else {
    // The socket is the timer's context, so the call lapses if the socket is deleted within the
    // five seconds.
    QTimer::singleShot(kTokenWaitMs, raw, [this, raw] {
      for (const Client& c : clients_)
        if (c.socket.get() == raw && !c.admitted)
          raw->close(QWebSocketProtocol::CloseCodePolicyViolated);
    });
  }
  if (!timer_.isActive()) timer_.start();
}

void WebLive::admit(Client& client) {
  client.admitted = true;
  client.socket->sendTextMessage(QString::fromUtf8(hello()));
}

QByteArray WebLive::hello() const {
  if (!hello_.isEmpty()) return hello_;
  QJsonArray tiles;
  const bool night = api_.Facts().dayWithoutCycle;
  for (int n = 1; n <= state_.MaxInverterNum; ++n) tiles.append(TileJson(n, state_.slot(n), night));
  hello_ = QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("tiles")},
                                     {QStringLiteral("all"), true},
                                     {QStringLiteral("tiles"), tiles},
                                     {QStringLiteral("plant"),
                                      QJsonDocument::fromJson(api_.PlantBody()).object()}})
               .toJson(QJsonDocument::Compact);
  return hello_;
}

void WebLive::drop(QWebSocket* socket) {
  const auto it = std::find_if(clients_.begin(), clients_.end(),
                               [socket](const Client& c) { return c.socket.get() == socket; });
  if (it == clients_.end()) return;
  // Unhooked and released before the erase: the unique_ptr would otherwise delete the socket while
  // it is still emitting disconnected.
  it->socket->disconnect(this);
  // Not deleted inside its own signal.
  it->socket.release()->deleteLater();
  clients_.erase(it);
  if (clients_.empty()) timer_.stop();
}

void WebLive::broadcast(const QByteArray& message) {
  const QString text = QString::fromUtf8(message);
  for (Client& c : clients_)
    if (c.admitted) c.socket->sendTextMessage(text);
}

void WebLive::tick() {
  hello_.clear();
  const int count = state_.MaxInverterNum;
  // Slots count from 1, so three inverters need four entries and entry 0 stays unused. A fresh
  // Tile holds -1, so even an inverter at 0 W counts as changed and is sent.
  if (sent_.size() != count + 1) {
    sent_.fill(Tile{}, count + 1);  // a changed list: every tile again
  }
  const bool night = api_.Facts().dayWithoutCycle;
  QJsonArray tiles;
  for (int n = 1; n <= count; ++n) {
    const InverterSlot& s = state_.slot(n);
    Tile now{SlotPowerW(s, night), s.KwhDay, s.InverterStatus, static_cast<int>(s.heard),
             s.InverterID};
    Tile& was = sent_[n];
    if (now.power == was.power && now.kwh == was.kwh && now.status == was.status &&
        now.heard == was.heard && now.id == was.id)
      continue;
    was = now;
    tiles.append(TileJson(n, s, night));
  }
  const QByteArray plant = api_.PlantBody();
  // The plant's part can change alone; the message then goes out with an empty tile list.
  if (!tiles.isEmpty() || plant != plantSent_) {
    plantSent_ = plant;
    broadcast(QJsonDocument(
                  QJsonObject{{QStringLiteral("type"), QStringLiteral("tiles")},
                              {QStringLiteral("count"), count},
                              {QStringLiteral("tiles"), tiles},
                              {QStringLiteral("plant"), QJsonDocument::fromJson(plant).object()}})
                  .toJson(QJsonDocument::Compact));
  }
  // A cycle is in the history once nothing waits to be written.
  if (state_.LastCycleEnd != cycleSeen_) {
    cycleSeen_ = state_.LastCycleEnd;
    cyclePending_ = true;
  }
  // Cycles that end while records still wait are merged: if two end before the backlog is empty,
  // one message goes out, with the later time.
  if (cyclePending_ && api_.Facts().recordingWaiting == 0) {
    cyclePending_ = false;
    broadcast(
        QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("cycle")},
                                  {QStringLiteral("last_cycle"), cycleSeen_.toString(Qt::ISODate)}})
            .toJson(QJsonDocument::Compact));
  }
}

}  // namespace qzm
