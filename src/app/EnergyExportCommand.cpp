#include "EnergyExportCommand.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "core/Clock.h"
#include "core/EnergyTable.h"
#include "core/SharedState.h"
#include "core/ui/SilentScreen.h"
#include "export/EnergyExport.h"
#include "storage/DataModule.h"
#include "storage/DatabaseLocation.h"
#include "storage/EnergyListReader.h"
#include "storage/InstallationPaths.h"
#include "storage/SettingsRecord.h"

namespace qzm {

// Zero stands for "not limited": "all" gives 0 and 0, "2024" gives 2024 and 0, "2024-03" gives
// 2024 and 3. The outputs may be overwritten even when the result is false, as with "2024-13", so
// use them only after true.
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
  // Tests the captured text, not the number, because "2024-00" also yields month 0 and would
  // otherwise pass as the whole year.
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
  Installation installation = ReadInstallation(home);
  // An export only reads: a folder without the system database is no installation, and
  // nothing is made in it.
  installation.Viewer = true;
  if (!DatabaseExists(installation.SysDBFileName, LoginOf(installation))) {
    err << "\"" << QDir::toNativeSeparators(home) << "\" is not an installation folder (no "
        << kSysDbFile << ")\n";
    return 2;
  }

  SilentScreen screen;
  TDM dm(state, installation, screen);
  // The captions in the installation's language.
  state.iLanguage = StoredLanguage(dm);
  // The closed years' sums are kept and used as the list window does: a later export, and
  // the window's next list, then open no closed year's file, which leaves them untouched.
  EnergyListReader reader(state, dm);
  EnergySums sums;
  QString error;
  const int lastYear = clock.today().year();
  switch (reader.ReadEnergy(year, month, lastYear, &sums, &error)) {
    case EnergySource::Ok:
      break;
    case EnergySource::Failed:
      err << "cannot read " << error;
      // The embedded engine lets one process at a time hold a database file.
      if (error.contains(QLatin1String("already opened"), Qt::CaseInsensitive))
        err << " (a running station holds the files while it runs)";
      err << "\n";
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
