/*
 * Maps object names to numbered texts and writes those texts, in the current language, onto the
 * matching objects. ApplyCaptions() takes each table entry in turn, tries the root, its
 * descendants and the registered setters, and returns the names that nothing accepted. Since the
 * texts are built anew from the table on each call, it can be run again after a language change
 * without suffixes piling up.
 */
#include "CaptionTable.h"

#include <QTabWidget>
#include <QVariant>

namespace qzm {

namespace {

// An entry holds the object name, the tab index, the text number and a suffix. Label5 gets text
// 292 followed by a colon; MainPageFrame with index 1 gets text 276 on its second tab, and -1
// marks a target that is not a tab. A name must equal the objectName exactly, so renaming a widget
// means changing it here too. An ampersand in a suffix makes the next letter the keyboard shortcut
// of a button or menu item.
constexpr CaptionEntry kMain[] = {
    // Pages.
    {"MainPageFrame", 0, 275, ""},
    {"MainPageFrame", 1, 276, ""},
    {"RzPageControl1", 0, 16, ""},
    {"RzPageControl2", 0, 300, ""},
    {"RzPageControl5", 0, 305, ""},
    {"RzPageControl6", 0, 311, ""},
    {"RzPageControl4", 0, 312, ""},
    {"RzPageControl7", 0, 313, ""},
    // Plant panel.
    {"Label17", -1, 282, ""},
    {"Label18", -1, 283, ""},
    {"Label5", -1, 292, ":"},
    {"Label3", -1, 293, ":"},
    {"Label15", -1, 294, ":"},
    {"Label10", -1, 348, ":"},
    {"Label19", -1, 295, ":"},
    {"Label25", -1, 296, ":"},
    {"Label26", -1, 297, ":"},
    {"Label24", -1, 298, ":"},
    {"Label44", -1, 392, ""},
    {"Label42", -1, 393, ""},
    // Selected inverter.
    {"Label27", -1, 285, ""},
    {"Label28", -1, 284, ""},
    {"Label30", -1, 286, ""},
    {"Label36", -1, 349, ":"},
    {"Label37", -1, 350, ":"},
    {"Label38", -1, 351, ":"},
    {"Label39", -1, 346, ":"},
    {"Label40", -1, 347, ":"},
    {"Label41", -1, 348, ":"},
    {"Label33", -1, 287, ":"},
    {"Label34", -1, 286, ":"},
    {"Label11", -1, 288, ":"},
    {"Label35", -1, 18, ":"},
    {"Label12", -1, 292, ":"},
    {"Label9", -1, 290, ":"},
    {"Label32", -1, 388, ""},
    // Income.
    {"Label29", -1, 301, ":"},
    {"Label45", -1, 302, ":"},
    {"Label46", -1, 303, ":"},
    {"Label48", -1, 304, ":"},
    // Control panel.
    {"btnInverterOn", -1, 278, ""},
    {"btnInverterOff", -1, 279, ""},
    {"btnClearNum", -1, 344, ""},
    // Tool bar and date panel.
    {"btnSystemPatrol", -1, 281, ""},
    {"btnkWhList", -1, 376, ""},
    {"AdvGlowButton6", -1, 406, ""},
    {"Label14", -1, 274, ""},
    {"btnGetDayChart", -1, 6, ""},
    {"Button3", -1, 277, ""},
    // Settings page.
    {"lblLanguage", -1, 273, ":"},
    {"Label20", -1, 306, ""},
    {"Label21", -1, 307, ""},
    {"Label13", -1, 309, ""},
    {"chkAutoPatrol", -1, 310, ""},
    {"Label8", -1, 369, ""},
    {"lblAM", -1, 370, ""},
    {"lblPM", -1, 371, ""},
    {"lblProtocol", -1, 384, ""},
    {"lblHostIP", -1, 385, ""},
    {"lblHostPort", -1, 386, ""},
    {"lblLocalHostPort", -1, 387, ""},
    {"chkSamePorts", -1, 1019, ""},
    {"btnSearchModem", -1, 397, ""},
    {"btnSearchModemID", -1, 397, ""},
    {"Label1", -1, 314, ""},
    {"Label2", -1, 315, ""},
    {"Label6", -1, 316, ""},
    {"Label4", -1, 317, ""},
    {"Label22", -1, 318, ""},
    {"btnIniSystem", -1, 319, ""},
    {"btnPowerSchedule", -1, 320, "(&H):"},
    {"btnSaveTitle", -1, 321, "(&S):"},
    {"btnCancel", -1, 277, "(&C):"},
    {"btnDisconnect", -1, 322, "(&T):"},
    {"btnConnectToModem", -1, 323, "(&N):"},
    {"btnSaveConnect", -1, 324, "(&A)"},
    {"btnCancel1", -1, 277, "(&O):"},
    {"CheckBox1", -1, 412, ""},
    {"CheckBox2", -1, 413, ""},
    // Connecting panel.
    {"lblConnectiong", -1, 403, ""},
    // Menus.
    {"N1", -1, 362, ""},
    {"N2", -1, 363, ""},
    {"N3", -1, 364, ""},
    {"N7", -1, 365, ""},
    {"N9", -1, 438, ""},
    {"MenuItem4", -1, 439, ""},
    {"MenuItem5", -1, 440, ""},
    {"DCCurrentChart1", -1, 442, ""},
    {"ACVoltageChart1", -1, 443, ""},
    {"ACCurrentChart1", -1, 444, ""},
    {"C1", -1, 407, ""},
    {"C2", -1, 408, ""},
    {"MenuItem36", -1, 407, ""},
    {"MenuItem37", -1, 408, ""},
    {"menuConnect", -1, 323, ""},
    {"menuDisconnect", -1, 322, ""},
    {"EmailTousE1", -1, 409, ""},
    {"A1", -1, 410, "(&A)"},
    {"X1", -1, 258, "(&X)"},
    {"MenuItem22", -1, 410, "(&A)"},
    {"X2", -1, 258, "(&X)"},
    {"MenuItem1", -1, 411, ""},
    // Chart axis titles (set through the charts' registered setters).
    {"ChartDayLeftAxis", -1, 348, "  W"},
    {"ChartDayBottomAxis", -1, 367, ""},
    {"ChartMonthLeftAxis", -1, 289, "  kWh"},
    {"ChartMonthBottomAxis", -1, 368, ""},
};

bool SetCaption(QObject* o, int tab, const QString& text) {
  if (auto* pages = qobject_cast<QTabWidget*>(o)) {
    // An entry for a tab the widget does not have counts as not found, so it can end up in the
    // missing list.
    if (tab < 0 || tab >= pages->count()) return false;
    pages->setTabText(tab, text);
    return true;
  }
  // setProperty() returns true only for a declared property. An object without a "text" property
  // therefore counts as not found, although Qt then stores the value on it as a dynamic property.
  return o->setProperty("text", text);
}

}  // namespace

std::span<const CaptionEntry> MainCaptionTable() {
  // The table has static storage, so the span stays valid for the whole run.
  return kMain;
}

QStringList ApplyCaptions(QObject& root, std::span<const CaptionEntry> table,
                          const SharedState& state, const CaptionSetters& setters) {
  QStringList missing;
  for (const CaptionEntry& e : table) {
    const QString name = QString::fromLatin1(e.name);
    // The suffix is read as Latin-1, so other characters belong in the language texts and not in
    // the table.
    const QString text = state.LangText(e.text) + QString::fromLatin1(e.suffix);
    bool found = false;
    // findChildren() does not include the root itself, so it is checked separately.
    if (root.objectName() == name) found = SetCaption(&root, e.tab, text);
    for (QObject* o : root.findChildren<QObject*>(name))
      found = SetCaption(o, e.tab, text) || found;
    // Setters serve targets such as chart axis titles that are not objects with a text of their
    // own. One runs in addition to any widget of the same name, not instead of it.
    if (const auto s = setters.constFind(name); s != setters.constEnd()) {
      (*s)(text);
      found = true;
    }
    // Added per entry, so a missing widget with two entries, such as MainPageFrame, is listed
    // twice.
    if (!found) missing << name;
  }
  return missing;
}

}  // namespace qzm
