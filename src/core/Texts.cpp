/*
 * Reads the language at each call, so a changed setting applies from the next lookup.
 */
#include "Texts.h"

#include "TextTable.h"

namespace qzm {

QString LangText(const SystemSettings& settings, int n) {
  return TextTable::text(n, settings.iLanguage);
}

}  // namespace qzm
