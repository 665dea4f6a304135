#pragma once
// The interface texts in the current language, asked for by name: LangText(settings,
// Txt::SystemMessage). The names are made from the text tables at build time (core/Txt.h from
// the name field of texts/*.tsv), so a text is named once, where its wordings are.

#include "SystemSettings.h"
#include "core/Txt.h"

#include <QString>

namespace qzm {

// Interface text n in the language of the settings (iLanguage): 0 or 1 English, 2 simplified,
// 3 traditional Chinese; any other language, or a number without a wording, gives "".
QString LangText(const SystemSettings& settings, int n);

}  // namespace qzm
