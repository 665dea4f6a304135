/*
 * Maps a locale to a numeric language identifier, and that identifier to one of three interface
 * languages. LanguageIdOf tries the table for an exact language and territory, then decides
 * Chinese by script, then falls back to the language's AnyTerritory entry, and gives 0 if nothing
 * fits. ResolveLanguage turns identifiers without a case of their own, 0 included, into English.
 */
#include "Language.h"

namespace qzm {

namespace {

struct LocaleId {
  QLocale::Language language;
  QLocale::Territory territory;  // AnyTerritory: the language's usual identifier
  int id;
};

// The identifiers the station distinguishes, plus common ones so the value stays meaningful.
constexpr LocaleId kIds[] = {
    {QLocale::Chinese, QLocale::China, 2052},
    {QLocale::Chinese, QLocale::Taiwan, 1028},
    {QLocale::Chinese, QLocale::HongKong, 3076},
    {QLocale::Chinese, QLocale::Singapore, 4100},
    {QLocale::Chinese, QLocale::Macao, 5124},
    {QLocale::English, QLocale::UnitedStates, 1033},
    {QLocale::English, QLocale::UnitedKingdom, 2057},
    {QLocale::English, QLocale::Australia, 3081},
    {QLocale::English, QLocale::Canada, 4105},
    {QLocale::English, QLocale::AnyTerritory, 1033},
    {QLocale::C, QLocale::AnyTerritory, 1033},  // the station's texts default to English
    {QLocale::German, QLocale::AnyTerritory, 1031},
    {QLocale::French, QLocale::AnyTerritory, 1036},
    {QLocale::Spanish, QLocale::AnyTerritory, 3082},
    {QLocale::Italian, QLocale::AnyTerritory, 1040},
    {QLocale::Japanese, QLocale::AnyTerritory, 1041},
    {QLocale::Korean, QLocale::AnyTerritory, 1042},
    {QLocale::Dutch, QLocale::AnyTerritory, 1043},
    {QLocale::Portuguese, QLocale::Brazil, 1046},
    {QLocale::Portuguese, QLocale::AnyTerritory, 2070},
    {QLocale::Russian, QLocale::AnyTerritory, 1049},
};

}  // namespace

int LanguageIdOf(const QLocale& locale) {
  const QLocale::Language language = locale.language();
  const QLocale::Territory territory = locale.territory();
  // An AnyTerritory entry does not match a concrete territory here, so Brazilian Portuguese gets
  // 1046 and not the general 2070.
  for (const LocaleId& e : kIds)
    if (e.language == language && e.territory == territory) return e.id;
  // Must come before the general pass: no Chinese entry has AnyTerritory, so the result there
  // would be 0.
  if (language == QLocale::Chinese)  // by script when the territory has no identifier
    return locale.script() == QLocale::TraditionalHanScript ? 31748 : 4;
  // German in Austria has no entry of its own and gets 1031 from the general German one.
  for (const LocaleId& e : kIds)
    if (e.language == language && e.territory == QLocale::AnyTerritory) return e.id;
  return 0;
}

int UserLanguageID() {
  return LanguageIdOf(QLocale::system());
}

int ResolveLanguage(int languageId) {
  switch (languageId) {
    case 4:
    case 2052:
      return 2;
    case 1028:
    case 3076:
    case 4100:
    case 5124:
    case 31748:
      return 3;
    default:
      return 1;
  }
}

}  // namespace qzm
