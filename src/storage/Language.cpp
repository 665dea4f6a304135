/*
 * Maps the system locale to a Windows language identifier, and such an identifier to the number of
 * an interface language, with English as the fallback of both.
 */
#include "Language.h"

#include <QLocale>

namespace qzm {

int SystemLanguageID() {
  const QLocale locale = QLocale::system();
  if (locale.language() != QLocale::Chinese) return 1033;  // English (United States)
  if (locale.script() == QLocale::TraditionalChineseScript) {
    switch (locale.territory()) {
      case QLocale::HongKong:
        return 3076;
      case QLocale::Macao:
        return 5124;
      // Traditional script in any other territory, Taiwan included, counts as 1028.
      default:
        return 1028;
    }
  }
  return locale.territory() == QLocale::Singapore ? 4100 : 2052;
}

int LanguageOfLocale(int languageId) {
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
