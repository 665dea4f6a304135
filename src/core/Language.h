#pragma once
// The user's language as an operating-system language identifier, and the interface language
// it selects when the settings leave the choice to the system.

#include <QLocale>

namespace qzm {

// Language identifier of a locale: 2052 zh_CN, 1028 zh_TW, 3076 zh_HK, 4100 zh_SG, 5124 zh_MO,
// 31748 other traditional Chinese, 4 other simplified Chinese, 1033 English (US), a few other
// common ones, and 0 for the rest.
int LanguageIdOf(const QLocale& locale);

// LanguageIdOf(QLocale::system()).
int UserLanguageID();

// Interface language for a language identifier: 2 simplified Chinese (4, 2052), 3 traditional
// Chinese (1028, 3076, 4100, 5124, 31748), 1 English for anything else.
int ResolveLanguage(int languageId);

}  // namespace qzm
