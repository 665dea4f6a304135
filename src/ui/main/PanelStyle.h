#pragma once
// The look of the dark panels of the main window, kept in one place.

#include <QString>

namespace qzm {

// A panel's style-sheet rules (with selectors: "* { background: ... }" for the whole panel,
// since a sheet with rules cannot also hold bare declarations) followed by the scroll bar
// look of the dark panels. A background set
// for a whole panel reaches its scroll bars too, and a scroll bar with a background of its own
// but no further rules paints its groove as a hatched strip: so every panel sheet that sets a
// background also says how its scroll bars look (dark groove, lighter rounded handle, no
// arrow buttons).
QString DarkPanelSheet(const QString& panelRules);

// A context menu that keeps its own light look inside a dark panel, whose "*" rules would
// otherwise paint its text black on dark grey.
QString MenuSheet();

}  // namespace qzm
