#pragma once
// The energy list exported from the command line, for scripts and scheduled reports:
//
//   qzmstation --home DIR --export-energy PERIOD FILE
//
// PERIOD is YYYY-MM (days of a month), YYYY (months of a year) or "all" (years since
// 2016); FILE ends in .xls or .csv. No window and no connection: the year files are read,
// the same table as the list window's is written, and the exit code tells the outcome.

#include <QString>
#include <QTextStream>

namespace qzm {

// Year and month of a period text (month 0 for a year, both 0 for "all"); false when the
// text is none of the three forms or names a year outside 2016..2055.
bool ParseEnergyPeriod(const QString& text, int* year, int* month);

// 0 on success; otherwise a message on `err` and a non-zero code: 2 bad arguments,
// 3 a year file missing, 4 the year files could not be read (for example while a station
// holds them), 5 the file could not be written (a full disk, an I/O error: the reason is
// told, and no partial file is left).
int RunEnergyExport(const QString& home, const QString& period, const QString& file,
                    QTextStream& err);

}  // namespace qzm
