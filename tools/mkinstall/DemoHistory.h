#pragma once
// Several days of history for a configured plant, so a new installation shows day curves and
// month bars at once. The rows are written by the station's own recording (one history row
// per inverter and one plant row per five-minute recording, a day's recordings committed
// together), with values from the simulator's sun curve and a different sky each day.

#include <QDateTime>
#include <QString>

namespace qzm {

// Records every five minutes of the operating hours from `days` days before `now` up to
// `now`. False with a reason in *error when a recording failed.
bool SeedHistory(const QString& homeDir, int days, const QDateTime& now, QString* error = nullptr);

}  // namespace qzm
