/*
 * Answers text lookups through the free LangText, passing itself as the settings.
 */
#include "SharedState.h"

#include "Texts.h"

namespace qzm {

QString SharedState::LangText(int n) const {
  return qzm::LangText(*this, n);
}

}  // namespace qzm
