/*
 * Builds a rich-text label from the language table while the plant is not configured, and hides
 * itself otherwise. Refresh rebuilds the whole text each time it shows the label, so calling it
 * again after a language switch is enough. Captions quoted inside the steps pass through Shown
 * first, or their shortcut marks would appear in the sentences.
 */
#include "FirstRunNotice.h"

#include "core/StartupRules.h"
#include "core/Texts.h"

#include <QRegularExpression>

namespace qzm {

namespace {

// A caption as its control shows it: "&&" is an ampersand, a single "&" marks the shortcut.
QString Shown(const QString& caption) {
  // The match takes the character after the ampersand with it, so "A&&B" gives "A&B" and "&Save"
  // gives "Save".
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
  // Applied after the placeholders are filled, so an "&" or "<" from a caption is shown as a
  // character and not read as markup.
  const auto line = [](const QString& text) { return text.toHtmlEscaped(); };
  const QString steps[] = {
      LangText(state_, Txt::OpenTab).replace(QStringLiteral("t%"), Shown(setupTab)),
      LangText(state_, Txt::StepSettings)
          .replace(QStringLiteral("p%"), Shown(LangText(state_, Txt::SettingsPanel)))
          .replace(QStringLiteral("s%"), Shown(LangText(state_, Txt::Save))),
      LangText(state_, Txt::StepInverterList)
          .replace(QStringLiteral("p%"), Shown(LangText(state_, Txt::ModemAndInverters)))
          .replace(QStringLiteral("c%"), Shown(LangText(state_, Txt::SaveAndConnect))),
  };
  QString html = QStringLiteral("<p style=\"color: rgb(255,139,23); font-weight: bold;\">") +
                 line(LangText(state_, Txt::NoInverters)) + QStringLiteral("</p>");
  for (const QString& step : steps)
    html += QStringLiteral("<p>") + line(step) + QStringLiteral("</p>");
  setText(html);
  show();
}

}  // namespace qzm
