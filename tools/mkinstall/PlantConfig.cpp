#include "PlantConfig.h"

#include "core/Clock.h"
#include "core/InverterList.h"
#include "core/SharedState.h"
#include "core/ui/SilentScreen.h"
#include "storage/DataModule.h"
#include "storage/HistoryRecorder.h"
#include "storage/InstallationPaths.h"
#include "storage/SettingsRecord.h"

#include <QTextStream>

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

}  // namespace

bool ConfigurePlant(const QString& homeDir, const PlantConfig& plant, QString* error) {
  if (!IsValidModemID(plant.ModemID)) return fail(error, "invalid modem ID " + plant.ModemID);
  if (plant.InverterIDs.size() > kMaxInverters) return fail(error, "more than 999 inverters");
  for (const QString& id : plant.InverterIDs)
    if (!IsValidInverterID(id)) return fail(error, "invalid inverter ID " + id);
  if (plant.DayChartFrom < 1 || plant.DayChartTo > 24 || plant.DayChartFrom >= plant.DayChartTo)
    return fail(error, "invalid operating hours");

  SharedState state;
  Clock clock;
  ToolUi ui;
  TDM dm(state, ReadInstallation(homeDir), ui);
  HistoryRecorder recorder(state, clock, ui, dm);
  SettingsRecord settings(state, clock, ui, dm, recorder);
  dm.SetupSysCon();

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
  if (!settings.SaveSettings(form)) return fail(error, "settings: " + settings.LastError);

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
