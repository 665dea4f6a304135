#pragma once
// Which interface language a stored language 0 ("follow the system") stands for.

namespace qzm {

// Windows language identifier of the user's locale (2052 simplified Chinese, 1028
// traditional Chinese, ...), derived from the system locale.
int SystemLanguageID();

// 4 or 2052 give 2 (simplified Chinese); 1028, 3076, 4100, 5124, 31748 give 3 (traditional
// Chinese); anything else 1 (English).
int LanguageOfLocale(int languageId);

}  // namespace qzm
