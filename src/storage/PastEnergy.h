#pragma once
// Each inverter's recorded energy of all days before a given day, summed from the year files:
// with the inverter's energy of the day itself it gives a lifetime total that is exactly what
// the history holds, after a restart as much as at night.

#include <QDate>
#include <QHash>
#include <QString>

namespace qzm {

struct RecordingClock;
class TDM;

// kWh by inverter ID (trimmed). The current year's file is read through DetailCon, earlier
// years' through MonthCon (disconnected again). False with the engine's reason when a file
// that exists cannot be read.
bool ReadPastInverterEnergy(TDM& dm, const RecordingClock& recording, const QDate& day,
                            QHash<QString, double>* kwh, QString* error);

}  // namespace qzm
