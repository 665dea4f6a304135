/*
 * Fills an MqttSettings from the [Mqtt] keys of the configuration file. The small readers for
 * flags and topics take a key and a fallback: a missing key gives the fallback silently, while a
 * value that fails its check gives it too but also adds a line to problems. Host, user, password
 * and CA file are taken without a check.
 */
#include "MqttSettings.h"

#include "core/ConfigFile.h"

namespace qzm {

namespace {

void Report(QStringList* problems, const QString& key, const QString& value, const QString& why) {
  // The caller may pass null when it does not want the messages.
  if (problems) *problems << QStringLiteral("qzmsys.cfg: %1 \"%2\" %3").arg(key, value, why);
}

// A topic level of our own must not hold wildcards or separators of its own.
bool UsableTopic(const QString& text) {
  // A slash inside is allowed: "site/qzm" passes, while "/qzm" and "qzm/" do not.
  return !text.isEmpty() && !text.contains(QLatin1Char('#')) && !text.contains(QLatin1Char('+')) &&
         !text.startsWith(QLatin1Char('/')) && !text.endsWith(QLatin1Char('/'));
}

}  // namespace

MqttSettings ReadMqttSettings(const ConfigFile& file, QStringList* problems) {
  MqttSettings s;
  const auto value = [&](const char* key) {
    return file.Value(QStringLiteral("Mqtt/") + QLatin1String(key));
  };
  const auto flag = [&](const char* key, bool fallback) {
    const std::optional<QString> text = value(key);
    if (!text) return fallback;
    if (*text == QLatin1String("0")) return false;
    if (*text == QLatin1String("1")) return true;
    Report(problems, QStringLiteral("Mqtt/") + QLatin1String(key), *text,
           QStringLiteral("is not 0 or 1: %1 is used").arg(fallback ? 1 : 0));
    return fallback;
  };
  const auto topic = [&](const char* key, const QString& fallback) {
    const std::optional<QString> text = value(key);
    if (!text) return fallback;
    if (UsableTopic(*text)) return *text;
    Report(problems, QStringLiteral("Mqtt/") + QLatin1String(key), *text,
           QStringLiteral("is not a topic without wildcards: %1 is used").arg(fallback));
    return fallback;
  };

  s.host = value("Host").value_or(QString()).trimmed();
  if (const std::optional<QString> text = value("Port")) {
    bool ok = false;
    const int port = text->toInt(&ok);
    // Text that is no number leaves ok false, and 0 or 70000 fails the range; in these cases
    // s.port stays at 1883.
    if (ok && port >= 1 && port <= 65535)
      s.port = port;
    else
      Report(problems, QStringLiteral("Mqtt/Port"), *text,
             QStringLiteral("is not a port 1-65535: 1883 is used"));
  }
  s.user = value("User").value_or(QString());
  s.password = value("Password").value_or(QString());
  s.tls = flag("Tls", false);
  s.caFile = value("CaFile").value_or(QString());
  // The struct's own initial value is passed as the fallback, so this default is written in one
  // place.
  s.topicPrefix = topic("TopicPrefix", s.topicPrefix);
  s.discovery = flag("Discovery", true);
  s.discoveryPrefix = topic("DiscoveryPrefix", s.discoveryPrefix);
  s.commands = flag("Commands", false);
  return s;
}

}  // namespace qzm
