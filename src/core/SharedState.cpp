#include "SharedState.h"

#include "TextTable.h"

namespace qzm {

QString SharedState::LangText(int n) const {
  return TextTable::text(n, iLanguage);
}

}  // namespace qzm
