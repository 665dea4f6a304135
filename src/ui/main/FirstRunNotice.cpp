/*
 * Fills a framed label with setup instructions while PlantConfigured rejects the state, and hides
 * it otherwise. The texts are read from the language table on each Refresh and nothing here
 * watches the state, so the caller must refresh again after a language switch or a change to the
 * plant.
 */
#include "FirstRunNotice.h"

#include "core/StartupRules.h"

#include <QRegularExpression>

namespace qzm {

namespace {

// A caption as its control shows it: "&&" is an ampersand, a single "&" marks the shortcut.
QString Shown(const QString& caption) {
  // Each match takes the "&" together with the character after it, so "&Save" becomes "Save" and
  // "R&&D" becomes "R&D".
  static const QRegularExpression mark(QStringLiteral("&(.)"));
  return QString(caption).replace(mark, QStringLiteral("\\1"));
}

}  // namespace

FirstRunNotice::FirstRunNotice(const SharedState& state, QWidget* parent)
    : QLabel(parent), state_(state) {
  setObjectName(QStringLiteral("lblFirstRun"));
  setWordWrap(true);
  setTextFormat(Qt::RichText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setStyleSheet(QStringLiteral(
      "QLabel { background: rgb(42,42,42); color: white; font-size: 14px; padding: 12px;"
      " margin: 16px; border: 1px solid rgb(255,139,23); }"));
  hide();
}

void FirstRunNotice::Refresh(const QString& setupTab) {
  if (PlantConfigured(state_)) {
    hide();
    return;
  }
  // The label shows rich text, so each finished line is escaped, inserted captions included; a "&"
  // or "<" in them would otherwise be read as markup.
  const auto line = [](const QString& text) { return text.toHtmlEscaped(); };
  const QString steps[] = {
      state_.LangText(1002).replace(QStringLiteral("t%"), Shown(setupTab)),
      state_.LangText(1003)
          .replace(QStringLiteral("p%"), Shown(state_.LangText(305)))
          .replace(QStringLiteral("s%"), Shown(state_.LangText(321))),
      state_.LangText(1004)
          .replace(QStringLiteral("p%"), Shown(state_.LangText(311)))
          .replace(QStringLiteral("c%"), Shown(state_.LangText(324))),
  };
  QString html = QStringLiteral("<p style=\"color: rgb(255,139,23); font-weight: bold;\">") +
                 line(state_.LangText(1001)) + QStringLiteral("</p>");
  for (const QString& step : steps)
    html += QStringLiteral("<p>") + line(step) + QStringLiteral("</p>");
  setText(html);
  show();
}

}  // namespace qzm
