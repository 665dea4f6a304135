/*
 * Writes the texts of the current language into a tree of objects, driven by a table instead of
 * code for each widget. ApplyCaptions takes each row, joins the language text and the suffix, and
 * offers the result to the objects of that name and to a setter registered under it. Rows that
 * reach nothing come back as a list of names, which shows where table and window have drifted
 * apart.
 */
#include "CaptionTable.h"

#include <QTabWidget>
#include <QVariant>

#include "core/Texts.h"

namespace qzm {

namespace {

// Each row holds an object name, a tab index, a text number and a suffix. The index counts only
// for tab widgets, which need one row per page; other rows carry -1. The names must equal the
// objectName values exactly, so renaming a widget means changing its row too. In a suffix such as
// "(&S):" the ampersand makes S the shortcut key on a Qt button. Suffixes are read as Latin-1, so
// text in other scripts belongs in the language texts.
constexpr CaptionEntry kMain[] = {
    // Pages.
    {"MainPageFrame", 0, Txt::MainPage, ""},
    {"MainPageFrame", 1, Txt::Setup, ""},
    {"RzPageControl1", 0, Txt::StatusTab, ""},
    {"RzPageControl2", 0, Txt::IncomeOfSelling, ""},
    {"RzPageControl5", 0, Txt::SettingsPanel, ""},
    {"RzPageControl6", 0, Txt::ModemAndInverters, ""},
    {"RzPageControl4", 0, Txt::SystemLog, ""},
    {"RzPageControl7", 0, Txt::CommunicationLog, ""},
    // Plant panel.
    {"Label17", -1, Txt::SystemOutput, ""},
    {"Label18", -1, Txt::EmissionReduction, ""},
    {"Label5", -1, Txt::EnergyToday, ":"},
    {"Label3", -1, Txt::EnergyMonth, ":"},
    {"Label15", -1, Txt::EnergyYear, ":"},
    {"Label10", -1, Txt::OutputPower, ":"},
    {"Label19", -1, Txt::SavedCoal, ":"},
    {"Label25", -1, Txt::Co2Emissions, ":"},
    {"Label26", -1, Txt::So2Emissions, ":"},
    {"Label24", -1, Txt::NoxEmissions, ":"},
    {"Label44", -1, Txt::TodayTotal, ""},
    {"Label42", -1, Txt::PowerNow, ""},
    // Selected inverter.
    {"Label27", -1, Txt::PvInput, ""},
    {"Label28", -1, Txt::InverterOutput, ""},
    {"Label30", -1, Txt::Status, ""},
    {"Label36", -1, Txt::PvCurrent, ":"},
    {"Label37", -1, Txt::PvVoltage, ":"},
    {"Label38", -1, Txt::PvPower, ":"},
    {"Label39", -1, Txt::OutputCurrent, ":"},
    {"Label40", -1, Txt::OutputVoltage, ":"},
    {"Label41", -1, Txt::OutputPower, ":"},
    {"Label33", -1, Txt::InverterId, ":"},
    {"Label34", -1, Txt::Status, ":"},
    {"Label11", -1, Txt::PowerRate, ":"},
    {"Label35", -1, Txt::Temperature, ":"},
    {"Label12", -1, Txt::EnergyToday, ":"},
    {"Label9", -1, Txt::Model, ":"},
    {"Label32", -1, Txt::Patrolling, ""},
    // Income.
    {"Label29", -1, Txt::IncomeToday, ":"},
    {"Label45", -1, Txt::IncomeMonth, ":"},
    {"Label46", -1, Txt::IncomeYear, ":"},
    {"Label48", -1, Txt::IncomeTotal, ":"},
    // Control panel.
    {"btnInverterOn", -1, Txt::TurnOn, ""},
    {"btnInverterOff", -1, Txt::TurnOff, ""},
    {"btnClearNum", -1, Txt::Clear, ""},
    // Tool bar and date panel.
    {"btnSystemPatrol", -1, Txt::SystemPatrol, ""},
    {"btnkWhList", -1, Txt::EnergyList, ""},
    {"AdvGlowButton6", -1, Txt::QzmSystem, ""},
    {"Label14", -1, Txt::SelectDate, ""},
    {"btnGetDayChart", -1, Txt::Confirm, ""},
    {"Button3", -1, Txt::Cancel, ""},
    // Settings page.
    {"lblLanguage", -1, Txt::Language, ":"},
    {"Label20", -1, Txt::CompanyLabel, ""},
    {"Label21", -1, Txt::TitleLabel, ""},
    {"Label13", -1, Txt::SellPriceLabel, ""},
    {"chkAutoPatrol", -1, Txt::AutoPatrolOption, ""},
    {"Label8", -1, Txt::DayChartHours, ""},
    {"lblAM", -1, Txt::AmTo, ""},
    {"lblPM", -1, Txt::Pm, ""},
    {"lblProtocol", -1, Txt::ProtocolLabel, ""},
    {"lblHostIP", -1, Txt::HostIpLabel, ""},
    {"lblHostPort", -1, Txt::HostPortLabel, ""},
    {"lblLocalHostPort", -1, Txt::LocalPortLabel, ""},
    {"chkSamePorts", -1, Txt::SamePorts, ""},
    {"btnSearchModem", -1, Txt::Search, ""},
    {"btnSearchModemID", -1, Txt::Search, ""},
    {"Label1", -1, Txt::NotConnected, ""},
    {"Label2", -1, Txt::ConnectNewModem, ""},
    {"Label6", -1, Txt::ModemIdLabel, ""},
    {"Label4", -1, Txt::ModemPortLabel, ""},
    {"Label22", -1, Txt::EnterInverterList, ""},
    {"btnIniSystem", -1, Txt::InitialiseSystem, ""},
    {"btnPowerSchedule", -1, Txt::OutputSchedule, "(&H):"},
    {"btnSaveTitle", -1, Txt::Save, "(&S):"},
    {"btnCancel", -1, Txt::Cancel, "(&C):"},
    {"btnDisconnect", -1, Txt::Disconnect, "(&T):"},
    {"btnConnectToModem", -1, Txt::Connect, "(&N):"},
    {"btnSaveConnect", -1, Txt::SaveAndConnect, "(&A)"},
    {"btnCancel1", -1, Txt::Cancel, "(&O):"},
    {"CheckBox1", -1, Txt::MinimizedToTray, ""},
    {"CheckBox2", -1, Txt::ClosedToTray, ""},
    // Connecting panel.
    {"lblConnectiong", -1, Txt::Connecting, ""},
    // Menus.
    {"N1", -1, Txt::DayToday, ""},
    {"N2", -1, Txt::DayYesterday, ""},
    {"N3", -1, Txt::DayBeforeYesterday, ""},
    {"N7", -1, Txt::DayCustom, ""},
    {"N9", -1, Txt::RestoreZoom, ""},
    {"MenuItem4", -1, Txt::DcVoltageChart, ""},
    {"MenuItem5", -1, Txt::AcPowerChart, ""},
    {"DCCurrentChart1", -1, Txt::DcCurrentChart, ""},
    {"ACVoltageChart1", -1, Txt::AcVoltageChart, ""},
    {"ACCurrentChart1", -1, Txt::AcCurrentChart, ""},
    {"C1", -1, Txt::ClearLogs, ""},
    {"C2", -1, Txt::CopyLogs, ""},
    {"MenuItem36", -1, Txt::ClearLogs, ""},
    {"MenuItem37", -1, Txt::CopyLogs, ""},
    {"menuConnect", -1, Txt::Connect, ""},
    {"menuDisconnect", -1, Txt::Disconnect, ""},
    {"EmailTousE1", -1, Txt::EmailUs, ""},
    {"A1", -1, Txt::AboutSystem, "(&A)"},
    {"X1", -1, Txt::Exit, "(&X)"},
    {"MenuItem22", -1, Txt::AboutSystem, "(&A)"},
    {"X2", -1, Txt::Exit, "(&X)"},
    {"MenuItem1", -1, Txt::ShowMainFrame, ""},
    // Chart axis titles (set through the charts' registered setters).
    {"ChartDayLeftAxis", -1, Txt::OutputPower, "  W"},
    {"ChartDayBottomAxis", -1, Txt::Time, ""},
    {"ChartMonthLeftAxis", -1, Txt::Generating, "  kWh"},
    {"ChartMonthBottomAxis", -1, Txt::Date, ""},
};

// Returns whether the text arrived. A tab widget with two pages accepts index 0 or 1; -1 or 2
// gives false.
bool SetCaption(QObject* o, int tab, const QString& text) {
  if (auto* pages = qobject_cast<QTabWidget*>(o)) {
    if (tab < 0 || tab >= pages->count()) return false;
    pages->setTabText(tab, text);
    return true;
  }
  // Works through the "text" property, so labels, buttons and actions need no separate cases. For
  // an object that declares no such property Qt returns false, and the row counts as missing
  // unless something else takes the text.
  return o->setProperty("text", text);
}

}  // namespace

// The span points at a constant array with static lifetime, so callers may keep it.
std::span<const CaptionEntry> MainCaptionTable() {
  return kMain;
}

// Can be run again after a change of language, because each text is built anew and replaces the
// old one. A name with two failing rows appears twice in the result.
QStringList ApplyCaptions(QObject& root, std::span<const CaptionEntry> table,
                          const SystemSettings& settings, const CaptionSetters& setters) {
  QStringList missing;
  for (const CaptionEntry& e : table) {
    const QString name = QString::fromLatin1(e.name);
    const QString text = LangText(settings, e.text) + QString::fromLatin1(e.suffix);
    bool found = false;
    // findChildren searches only below root, so root itself is checked separately.
    if (root.objectName() == name) found = SetCaption(&root, e.tab, text);
    // Several objects may share a name and all of them get the text. SetCaption stands left of the
    // || on purpose: the other way round, the first success would short-circuit the calls for the
    // rest.
    for (QObject* o : root.findChildren<QObject*>(name))
      found = SetCaption(o, e.tab, text) || found;
    // Setters serve targets that are not objects with a text property, such as the chart axis
    // titles. For "ChartDayLeftAxis" the setter receives the OutputPower text followed by "  W". A
    // setter runs even if an object of that name was already found.
    if (const auto s = setters.constFind(name); s != setters.constEnd()) {
      (*s)(text);
      found = true;
    }
    if (!found) missing << name;
  }
  return missing;
}

}  // namespace qzm
