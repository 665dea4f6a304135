/*
 * Turns the outcome of a module search into one sentence in the interface's language. The state
 * picks the text; the module taken, the other answers, the waiting time or the count of unusable
 * answers fill its placeholders.
 */
#include "ModuleSearchWords.h"

#include "core/TextTable.h"
#include "core/Texts.h"

namespace qzm {

QString ModuleSearchWords(const SystemSettings& settings, const ModuleSearchOutcome& o) {
  using State = ModuleSearchOutcome::State;
  const QString seconds = QString::number(ModuleDiscovery::kAcceptMs / 1000);
  switch (o.state) {
    case State::Searching:
      return LangText(settings, Txt::ModuleSearching);
    case State::Found:
      if (o.others.isEmpty())
        return TextTable::fill(LangText(settings, Txt::ModuleFound),
                               {{QStringLiteral("a%"), o.taken}});
      return TextTable::fill(LangText(settings, Txt::ModulesSeveral),
                             {{QStringLiteral("a%"), o.taken},
                              {QStringLiteral("o%"), o.others.join(QStringLiteral(", "))}});
    case State::NoneInTime:
      // With ignored at 2 the text names both the seconds and the 2; with 0 it names just the
      // seconds.
      if (o.ignored == 0)
        return TextTable::fill(LangText(settings, Txt::ModuleNoneInTime),
                               {{QStringLiteral("s%"), seconds}});
      return TextTable::fill(
          LangText(settings, Txt::ModuleNoneUsable),
          {{QStringLiteral("s%"), seconds}, {QStringLiteral("n%"), QString::number(o.ignored)}});
    case State::CouldNotStart:
      return LangText(settings, Txt::DiscoveryPortBusy);
  }
  // A state that none of the cases names gives a null string.
  return {};
}

}  // namespace qzm
