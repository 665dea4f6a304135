#include "PlantConfig.h"

#include "core/Clock.h"
#include "core/InverterList.h"
#include "core/SharedState.h"
#include "core/StartupRules.h"
#include "core/Texts.h"
#include "core/ui/SilentScreen.h"
#include "station/SettingsCheck.h"
#include "storage/DataModule.h"
#include "storage/HistoryRecorder.h"
#include "storage/InstallationPaths.h"
#include "storage/SettingsRecord.h"

#include <QTextStream>

#include <QSet>

#include <vector>

namespace qzm {

namespace {

// Log lines of the saves go to standard error.
class ToolUi : public SilentScreen {
 public:
  void AddStatusLog(const QString& line, LogColour) override { err_ << line << Qt::endl; }

 private:
  QTextStream err_{stderr};
};

bool fail(QString* error, const QString& why) {
  if (error) *error = why;
  return false;
}

// The longest text a settings field of the system database holds (VARCHAR(255)).
constexpr int kMaxFieldText = 255;

SettingsForm FormOf(const PlantConfig& plant) {
  SettingsForm form;
  // The names a first save of the window's settings page stores: the edition's own defaults.
#ifdef QZM_BRANDED
  form.CompanyName = QStringLiteral("ORVENNA ENERGY TECHNOLOGY CO., LTD.");
  form.SysTitle = QStringLiteral("Orvenna Monitoring System");
#else
  form.CompanyName = QStringLiteral("Solar Energy System For ZEL");
  form.SysTitle = QStringLiteral("Power Monitoring System");
#endif
  form.SellPowerPrice = 5000;  // the setup page's default price, 0.5 per kWh
  form.AutoPatrol = plant.AutoPatrol;
  form.Language = plant.Language;
  form.DayChartFrom = plant.DayChartFrom;
  form.DayChartTo = plant.DayChartTo;
  form.Protocol = plant.Protocol;
  form.ModemPort = plant.ModemPort;
  form.HostIP = plant.HostIP;
  form.HostPort = plant.HostPort;
  form.LocalHostPort = plant.LocalHostPort;
  return form;
}

// The option a settings field comes from.
QString OptionOf(SettingsField field) {
  switch (field) {
    case SettingsField::DayChartFrom:
    case SettingsField::DayChartTo:
      return QStringLiteral("--hours");
    case SettingsField::Protocol:
      return QStringLiteral("--protocol");
    case SettingsField::ModemPort:
      return QStringLiteral("--modem-port");
    case SettingsField::HostIP:
      return QStringLiteral("--host-ip");
    case SettingsField::HostPort:
      return QStringLiteral("--host-port");
    case SettingsField::LocalHostPort:
      return QStringLiteral("--local-port");
    default:
      return QStringLiteral("settings");
  }
}

// The station's own wording of a problem, in English.
QString English(int text) {
  SystemSettings english;
  english.iLanguage = 1;
  return LangText(english, text);
}

QString CheckIds(const PlantConfig& plant) {
  if (!IsValidModemID(plant.ModemID))
    return QStringLiteral("--modem-id: invalid modem ID '%1'").arg(plant.ModemID);
  if (plant.InverterIDs.size() > kMaxInverters)
    return QStringLiteral("--inverters: more than %1 inverters").arg(kMaxInverters);
  QSet<QString> listed;
  for (const QString& id : plant.InverterIDs) {
    if (!IsValidInverterID(id))
      return QStringLiteral("--inverters: invalid inverter ID '%1'").arg(id);
    const QString stored = id.trimmed().toUpper();
    if (listed.contains(stored))
      return QStringLiteral("--inverters: inverter ID %1 is listed more than once").arg(stored);
    listed.insert(stored);
  }
  return {};
}

// A port option given for a transport that does not use it is still stored: it must be one the
// settings take.
QString CheckPortGiven(const char* option, int port) {
  if (port == 0 || (port >= kMinPort && port <= kMaxPort)) return {};
  return QStringLiteral("%1: a port of %2..%3 is needed")
      .arg(QLatin1String(option))
      .arg(kMinPort)
      .arg(kMaxPort);
}

}  // namespace

QString CheckPlant(const PlantConfig& plant) {
  if (const QString ids = CheckIds(plant); !ids.isEmpty()) return ids;
  if (plant.Language < 0 || plant.Language > 3)
    return QStringLiteral("--language: 1, 2 or 3 is needed");
  for (const auto& [option, text] :
       {std::pair{"--modem-port", &plant.ModemPort}, std::pair{"--host-ip", &plant.HostIP}})
    if (text->trimmed().size() > kMaxFieldText)
      return QStringLiteral("%1: at most %2 characters")
          .arg(QLatin1String(option))
          .arg(kMaxFieldText);

  const SettingsForm form = FormOf(plant);
  SettingsGaps gaps;
  gaps.hostPort = plant.HostPort == 0;
  gaps.localHostPort = plant.LocalHostPort == 0;
  const SettingsProblem problem = CheckSettings(form, gaps);
  if (!problem.valid())
    return OptionOf(problem.field) + QStringLiteral(": ") + English(problem.text);
  for (const QString& port : {CheckPortGiven("--host-port", plant.HostPort),
                              CheckPortGiven("--local-port", plant.LocalHostPort)})
    if (!port.isEmpty()) return port;

  // What the station needs to connect by itself at its start; without it, it only asks for the
  // setup.
  SystemSettings settings;
  ApplySettings(form, settings);
  settings.ModemID = plant.ModemID.trimmed().toUpper();
  if (MissingConnectionSettings(settings) == 0) return {};
  QStringList missing;
  if (plant.Protocol == ProtoSerial) {
    missing << QStringLiteral("--modem-port");
  } else {
    if (settings.HostIP.trimmed().isEmpty()) missing << QStringLiteral("--host-ip");
    if (settings.HostPort == 0) missing << QStringLiteral("--host-port");
    if (settings.LocalHostPort == 0) missing << QStringLiteral("--local-port");
  }
  static const char* const kProtocols[] = {"serial", "udp", "tcp-client", "tcp-server"};
  return QStringLiteral(
             "--protocol %1 needs %2 as well: without, the station does not connect "
             "(\"%3\")")
      .arg(QLatin1String(kProtocols[plant.Protocol]), missing.join(QStringLiteral(", ")),
           English(MissingConnectionSettings(settings)));
}

bool ConfigurePlant(const QString& homeDir, const PlantConfig& plant, QString* error) {
  // The IDs and hours a settings row must hold; the rest is the caller's (CheckPlant), so that
  // tests can store a plant the station must then ask to be set up.
  if (const QString ids = CheckIds(plant); !ids.isEmpty()) return fail(error, ids);
  if (plant.DayChartFrom < 1 || plant.DayChartTo > 24 || plant.DayChartFrom >= plant.DayChartTo)
    return fail(error, "invalid operating hours");

  SharedState state;
  Clock clock;
  ToolUi ui;
  TDM dm(state, ReadInstallation(homeDir), ui);
  HistoryRecorder recorder(state, clock, ui, dm);
  SettingsRecord settings(state, clock, ui, dm, recorder);
  dm.SetupSysCon();

  if (!settings.SaveSettings(FormOf(plant))) return fail(error, "settings: " + settings.LastError);

  // As the setup page stores them: upper case, every inverter patrolled.
  std::vector<InverterListEntry> entries;
  for (const QString& id : plant.InverterIDs) entries.push_back({id.trimmed().toUpper()});
  ApplyInverterList(state, plant.ModemID.trimmed().toUpper(), entries);
  // The settings row's count and the status list, in one transaction.
  if (!settings.SaveInverterList()) return fail(error, "inverter list: " + settings.LastError);
  dm.CloseDatabases();
  return true;
}

}  // namespace qzm
