#include "EnergyExportCommand.h"

#include <QRegularExpression>

#include "core/Clock.h"
#include "core/ConfigFile.h"
#include "core/EnergyTable.h"
#include "core/SharedState.h"
#include "core/ui/SilentScreen.h"
#include "export/EnergyExport.h"
#include "storage/DataModule.h"
#include "storage/EnergyListReader.h"
#include "storage/InstallationPaths.h"

namespace qzm {

bool ParseEnergyPeriod(const QString& text, int* year, int* month) {
  if (text.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
    *year = *month = 0;
    return true;
  }
  static const QRegularExpression form(QStringLiteral("^(\\d{4})(?:-(\\d{2}))?$"));
  const QRegularExpressionMatch m = form.match(text);
  if (!m.hasMatch()) return false;
  *year = m.captured(1).toInt();
  *month = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
  if (*year < kFirstListYear || *year > kLastListYear) return false;
  return m.captured(2).isEmpty() || (*month >= 1 && *month <= 12);
}

int RunEnergyExport(const QString& home, const QString& period, const QString& file,
                    QTextStream& err) {
  int year = 0;
  int month = 0;
  if (!ParseEnergyPeriod(period, &year, &month)) {
    err << "bad period \"" << period << "\": use YYYY-MM, YYYY (2016..2055) or all\n";
    return 2;
  }
  const ExportFormat format = ExportFormatOf(file);
  if (file.isEmpty() || format == ExportFormat::None) {
    err << "bad file \"" << file << "\": the name must end in .xls or .csv\n";
    return 2;
  }

  SharedState state;
  Clock clock;
  ApplyInstallationPaths(state, home);
  // The captions in the language the station last ran in; English otherwise.
  const int language = ConfigFile(state.CfgFileName)
                           .Value(QStringLiteral("System/SystemLanguage"))
                           .value_or(QString())
                           .toInt();
  state.iLanguage = language >= 1 && language <= 3 ? language : 1;

  SilentScreen screen;
  TDM dm(state, screen);
  EnergyListReader reader(state, dm);
  EnergySums sums;
  QString error;
  const int lastYear = clock.today().year();
  switch (reader.ReadEnergy(year, month, lastYear, &sums, &error)) {
    case EnergySource::Ok:
      break;
    case EnergySource::MissingYearFile:
      err << state.LangText(149).trimmed() << " (" << error << ")\n";
      return 3;
    case EnergySource::Failed:
      err << "cannot read the year files of " << state.HomeDir
          << " (a running station holds them while it runs): " << error << "\n";
      return 4;
  }
  const Sheet sheet = EnergySheet(year, month, lastYear, sums, EnergyTextsOf(state));
  if (!ExportSheet(sheet, file, format, kEnergyHeaderRows, kEnergyFixedColumns, &error)) {
    err << "cannot write " << file << ": " << error << "\n";
    return 5;
  }
  return 0;
}

}  // namespace qzm
