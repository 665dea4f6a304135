#pragma once
// The captions of the main window's fixed controls: one table of control name, interface text
// and suffix, applied in one pass whenever the interface language changes. Controls are found
// by object name under the window; captions of things that are not widgets with a text (chart
// axis titles) are set through setters registered by name.

#include "core/SystemSettings.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <span>

class QObject;

namespace qzm {

struct CaptionEntry {
  const char* name;    // object name of the control
  int tab;             // page index for page controls, -1 for any other control
  int text;            // the interface text (Txt::)
  const char* suffix;  // appended to the wording
};

// The main window's caption table.
std::span<const CaptionEntry> MainCaptionTable();

using CaptionSetters = QHash<QString, std::function<void(const QString&)>>;

// Sets every caption of `table` found under `root` (all objects of that name) or among
// `setters`; returns the names found nowhere.
QStringList ApplyCaptions(QObject& root, std::span<const CaptionEntry> table,
                          const SystemSettings& settings, const CaptionSetters& setters = {});

}  // namespace qzm
