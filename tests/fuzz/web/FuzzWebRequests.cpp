// A request to the web page, as a path with its query: whatever comes, the answer is one of
// the page's statuses, its JSON parses, a bad parameter is named as one the page has, and no
// path reaches anything but the page's own answers (read-only: the plant is unchanged).

#include "core/SharedState.h"
#include "web/WebApi.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>

#include <cstdint>
#include <cstdlib>

namespace {

qzm::SharedState& Plant() {
  static qzm::SharedState state = [] {
    qzm::SharedState s;
    const char* ids[] = {"2001", "4A02", "D404"};
    for (int n = 1; n <= 3; ++n) {
      s.slot(n).InverterID = QString::fromLatin1(ids[n - 1]);
      s.slot(n).heard = qzm::Heard::Answering;
      s.slot(n).PowerFive = 100.0 * n;
    }
    s.MaxInverterNum = 3;
    return s;
  }();
  return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 2048) return 0;
  static qzm::WebApi api(Plant(), {}, QString());
  const QUrl url(QStringLiteral("http://127.0.0.1") +
                 QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size)));
  if (!url.isValid()) return 0;
  const double before = Plant().slot(2).PowerFive;
  const qzm::WebReply reply = api.Get(url.path(), QUrlQuery(url));
  static const QSet<int> statuses = {200, 400, 404, 503};
  if (!statuses.contains(reply.status)) std::abort();
  if (reply.type == "application/json") {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body, &error);
    if (error.error != QJsonParseError::NoError) std::abort();
    if (reply.status == 400) {
      static const QSet<QString> parameters = {"date", "id", "measure", "month", "period", "lang"};
      if (!parameters.contains(doc.object().value(QStringLiteral("parameter")).toString()))
        std::abort();
    }
  }
  if (Plant().slot(2).PowerFive != before || Plant().MaxInverterNum != 3) std::abort();
  return 0;
}
