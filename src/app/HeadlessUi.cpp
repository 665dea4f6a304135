#include "HeadlessUi.h"

namespace qzm {

void HeadlessUi::print(const char* level, const QString& text) {
  out_ << clock_.now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) << ' ' << level << ' '
       << text << Qt::endl;
}

void HeadlessUi::AddStatusLog(const QString& line, LogColour colour) {
  switch (colour) {
    case LogColour::Green:
      print("OK   ", line);
      break;
    case LogColour::Red:
      print("ERROR", line);
      break;
    default:
      print("INFO ", line);
      break;
  }
}

void HeadlessUi::ShowBox(const QString& caption, const QString& text, BoxIcon icon) {
  const char* level = icon == BoxIcon::Error     ? "ERROR"
                      : icon == BoxIcon::Warning ? "WARN "
                                                 : "INFO ";
  print(level, QStringLiteral("[%1] %2").arg(caption, text));
}

bool HeadlessUi::AskYesNo(const QString& caption, const QString& text, bool defaultYes) {
  print("ASK  ",
        QStringLiteral("[%1] %2 -> %3")
            .arg(caption, text, defaultYes ? QStringLiteral("Yes") : QStringLiteral("No")));
  return defaultYes;
}

}  // namespace qzm
