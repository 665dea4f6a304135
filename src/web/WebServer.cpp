/*
 * Serves the page and its JSON API over HTTP or HTTPS and passes WebSocket connections to the live
 * updates. Start checks the settings, opens the listener and binds it to Qt's server.
 * handleRequest then takes each request through the size limits, the method and the login before
 * api_ answers it. The two sides meet in token_: a logged-in page fetches it over HTTP and shows
 * it on its WebSocket, where live_ compares it.
 */
#include "WebServer.h"

#include "ClientLimits.h"

#include "PasswordHash.h"
#include "WebLive.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

namespace qzm {

namespace {

const char* kRefused = "qzmRefused";  // a socket whose wrong login is being answered
constexpr int kMaxKnownLogins = 64;

// system() draws from the operating system's secure generator, which the token and the login key
// depend on. bounded(256) gives 0 to 255, so every byte value can occur.
QByteArray RandomBytes(int n) {
  QByteArray bytes(n, Qt::Uninitialized);
  for (char& byte : bytes) byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
  return bytes;
}

WebReply ErrorReply(int status, const QString& why) {
  WebReply r = JsonReply(QJsonObject{{QStringLiteral("error"), why}}, status);
  return r;
}

}  // namespace

// Members are initialised in the order the header declares them, so api_ and token_ must stay
// declared before live_, which is built from both. Without a login the token is empty, and WebLive
// then admits every browser at once; with one it is 48 hex digits.
WebServer::WebServer(const WebSettings& settings, const SharedState& state, WebPlant plant,
                     QString chartJs, QObject* parent)
    : QAbstractHttpServer(parent),
      settings_(settings),
      state_(state),
      api_(state, std::move(plant), std::move(chartJs)),
      token_(settings.HasLogin() ? RandomBytes(24).toHex() : QByteArray()),
      authKey_(RandomBytes(32)),
      live_(std::make_unique<WebLive>(state, api_, token_)),
      perClient_(kConnectionsPerClient) {
  // One signal may stand for several waiting sockets, so the queue is emptied each time. Ownership
  // passes to live_.
  connect(this, &QAbstractHttpServer::newWebSocketConnection, this, [this] {
    while (hasPendingWebSocketConnections()) live_->Add(nextPendingWebSocketConnection());
  });
}

WebServer::~WebServer() {
  // The live updates refer to api_, so they go while it still stands.
  live_.reset();
}

bool WebServer::Start(QString* problem) {
  const QString where = QStringLiteral("%1:%2").arg(settings_.bind.toString()).arg(settings_.port);
  if (!settings_.MayListen()) {
    *problem = where;
    return false;
  }
  QTcpServer* server = nullptr;
  if (settings_.Https()) {
    QFile certFile(settings_.certificate);
    QFile keyFile(settings_.key);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
      *problem = QStringLiteral("cannot read %1 or %2").arg(settings_.certificate, settings_.key);
      return false;
    }
    const QSslCertificate certificate(&certFile, QSsl::Pem);
    // Read into memory because the key may be parsed twice: QSslKey must be told the algorithm, so
    // RSA is tried first and EC after it.
    const QByteArray keyPem = keyFile.readAll();
    QSslKey key(keyPem, QSsl::Rsa, QSsl::Pem);
    if (key.isNull()) key = QSslKey(keyPem, QSsl::Ec, QSsl::Pem);
    if (certificate.isNull() || key.isNull()) {
      *problem = QStringLiteral("not a PEM certificate and key");
      return false;
    }
    auto* ssl = new LimitedSslServer(perClient_, this);
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(certificate);
    config.setPrivateKey(key);
    ssl->setSslConfiguration(config);
    server = ssl;
  } else {
    server = new LimitedTcpServer(perClient_, this);
  }
  if (!server->listen(settings_.bind, static_cast<quint16>(settings_.port))) {
    *problem = server->errorString();
    // The parent would free it only at its own end; deleted here, a failed start leaves no idle
    // server behind.
    delete server;
    return false;
  }
  // Taken from the socket, not the settings: asked for port 0, the system picks a free one.
  port_ = server->serverPort();
  // Must follow listen: from here on Qt's HTTP server takes this listener's connections.
  bind(server);
  return true;
}

QString WebServer::Address() const {
  QString host = settings_.bind.toString();
  // Every address: named by the one this machine reaches itself on.
  if (settings_.bind == QHostAddress(QHostAddress::AnyIPv4) ||
      settings_.bind == QHostAddress(QHostAddress::AnyIPv6))
    host = QStringLiteral("127.0.0.1");
  else if (settings_.bind.protocol() == QAbstractSocket::IPv6Protocol)
    host = QLatin1Char('[') + host + QLatin1Char(']');
  return QStringLiteral("%1://%2:%3/")
      .arg(settings_.Https() ? QStringLiteral("https") : QStringLiteral("http"), host)
      .arg(port_);
}

bool WebServer::loggedIn(const QHttpServerRequest& request) {
  if (!settings_.HasLogin()) return true;
  const QByteArray header = request.value("Authorization");
  if (!header.startsWith("Basic ")) return false;
  // A login checked once is known by a keyed hash: PBKDF2 is slow on purpose.
  const QByteArray keyed =
      QMessageAuthenticationCode::hash(header, authKey_, QCryptographicHash::Sha256);
  if (known_.contains(keyed)) return true;
  const QByteArray decoded = QByteArray::fromBase64(header.mid(6).trimmed());
  // Split at the first colon, because a password may hold colons and a Basic user name may not:
  // "user:a:b" is the user "user" with the password "a:b".
  const int colon = decoded.indexOf(':');
  if (colon < 0) return false;
  const QString user = QString::fromUtf8(decoded.left(colon));
  const bool userMatches = user == settings_.user;
  // The hash is computed whatever the user, so a wrong user takes as long as a wrong password.
  const bool passwordMatches =
      PasswordMatches(QString::fromUtf8(decoded.mid(colon + 1)), settings_.passwordHash);
  if (!userMatches || !passwordMatches) return false;
  // Only right logins are stored, but one login can arrive in differently written headers, so the
  // set is bounded. Emptying it costs no more than one slow check for each login that comes again.
  if (known_.size() >= kMaxKnownLogins) known_.clear();
  known_.insert(keyed);
  return true;
}

// Answers a wrong login after the pause without blocking other requests. The request no longer
// exists by then, so the response is written to the socket by hand. The property makes
// handleRequest ignore whatever else arrives on the connection in between.
void WebServer::refuseLater(QTcpSocket* socket) {
  socket->setProperty(kRefused, true);
  // The client may hang up during the pause; the QPointer is then null and nothing is written.
  QTimer::singleShot(kRefusalDelayMs, this, [socket = QPointer<QTcpSocket>(socket)] {
    if (!socket) return;
    static const QByteArray body = R"({"error":"login needed"})";
    socket->write(
        "HTTP/1.1 401 Unauthorized\r\n"
        "WWW-Authenticate: Basic realm=\"qzmstation\", charset=\"UTF-8\"\r\n"
        "Content-Type: application/json\r\nConnection: close\r\nContent-Length: " +
        QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // Closes only after the bytes just written have gone out.
    socket->disconnectFromHost();
  });
}

void WebServer::reply(const QHttpServerRequest& request, QTcpSocket* socket, const WebReply& r) {
  QHttpServerResponder responder = makeResponder(request, socket);
  responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(r.status));
  responder.writeHeader("Content-Type", r.type);
  responder.writeHeader("Content-Length", QByteArray::number(r.body.size()));
  responder.writeHeader("X-Content-Type-Options", "nosniff");
  for (const auto& [key, value] : r.headers) responder.writeHeader(key, value);
  // HEAD gets the same headers as GET, with the body's real length, but no body.
  if (request.method() != QHttpServerRequest::Method::Head) responder.writeBody(r.body);
}

// Returning true tells Qt that the request is dealt with. The size, method and body checks stand
// before the login, so a request that breaks them never costs a password hash.
bool WebServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  // Nothing more is answered on a connection whose wrong login waits for its answer.
  if (socket->property(kRefused).toBool()) return true;
  // The live updates' handshake: the server hands the socket to its WebSockets after this,
  // and the page's token is asked for there.
  if (request.url().path() == QLatin1String("/live") &&
      request.value("Upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
    return true;
  qsizetype headerBytes = 0;
  // The 4 is the colon, the space and the line end of each header: "Host: plant" counts 4 + 5 + 4
  // = 13 bytes.
  for (const auto& [key, value] : request.headers()) headerBytes += key.size() + value.size() + 4;
  if (headerBytes > kMaxHeaderBytes) {
    reply(request, socket, ErrorReply(431, QStringLiteral("headers too large")));
    return true;
  }
  if (request.url().query(QUrl::FullyEncoded).size() > kMaxQueryBytes) {
    reply(request, socket, ErrorReply(414, QStringLiteral("query too long")));
    return true;
  }
  if (request.method() != QHttpServerRequest::Method::Get &&
      request.method() != QHttpServerRequest::Method::Head) {
    WebReply r = ErrorReply(405, QStringLiteral("the page is read-only: GET only"));
    // HTTP requires a 405 to name the methods that are allowed.
    r.headers.append(qMakePair(QByteArray("Allow"), QByteArray("GET, HEAD")));
    reply(request, socket, r);
    return true;
  }
  if (!request.body().isEmpty()) {
    reply(request, socket, ErrorReply(413, QStringLiteral("a GET has no body")));
    return true;
  }
  // A browser's first request carries no login and gets its 401 at once, which makes it ask the
  // user. Only a login that was offered and is wrong has to wait.
  const bool offered = !request.value("Authorization").isEmpty();
  if (!loggedIn(request)) {
    if (offered) {
      refuseLater(socket);
    } else {
      WebReply r = ErrorReply(401, QStringLiteral("login needed"));
      r.headers.append(qMakePair(QByteArray("WWW-Authenticate"),
                                 QByteArray("Basic realm=\"qzmstation\", charset=\"UTF-8\"")));
      reply(request, socket, r);
    }
    return true;
  }
  const QString path = request.url().path();
  // Must stay behind the login check: whoever holds this token is admitted to the live updates.
  if (path == QLatin1String("/api/live-token")) {
    reply(request, socket,
          JsonReply(QJsonObject{{QStringLiteral("token"), QString::fromLatin1(token_)}}));
    return true;
  }
  reply(request, socket, api_.Get(path, request.query()));
  return true;
}

void WebServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
  reply(request, socket, NotFound());
}

}  // namespace qzm
