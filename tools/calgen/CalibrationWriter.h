#pragma once
// Writes the calibration files of an installation: all six models for rows 0..9, every key of
// the format, values with "." as decimal separator and four decimals.
//
// Device model (code <-> quantity) the tables describe. Every table is monotonic in the code,
// so a code for a wanted quantity can be found by searching the look-ups. Each row scales its
// tables by a small fixed factor (within +-0.5 %), as units leave the line calibrated slightly
// differently. Model inputs: 1 DC input for the 260/260/350 W units, 2 for 600/800 W,
// 4 for 1200 W.
//   ADC   DC current: 0 .. 12 A per DC input, linear over codes 0..1023.
//   VDC   DC voltage: 0 .. 60 V, linear over codes 0..1023.
//   VAC   AC voltage: rises 0.4 V per code from code 823 (27.8 V) to 107.8 V at code 1023,
//         and linearly from 0 V below code 823. Codes above 1024 are not in the table: the
//         look-up extends the same line as 108.2 V + 0.4 V per code above 1024, so mains
//         voltages of 80..262 V are codes 954..1023 and 1025..1408. Code 1024 reads 0.
//   AACA  AC current below 170 V: 0 .. rated power x 1.3 / 100 V over codes 0..1023.
//   AACB  AC current from 170 V: 0 .. rated power x 1.3 / 180 V over codes 0..1023.
//         So the rated power is reached at about 77 % of the code range on any mains.
//   PRTA  power correction up to 170 V, percent by AC-current code: 97 % at code 0 rising
//         towards about 100.5 % at high codes (conversion losses weigh most at low load).
//   PRTB  power correction above 170 V: PRTA + 0.3, at most 101 %.
//   TMP   temperature, whole degrees: -20 .. 80 deg C over codes 0..255 (+-1 deg C by row),
//         80 for the unused codes 256..1023.

#include <QString>

namespace qzm {

// Creates homeDir/MIArray/MIArray<row>/MI*.cfg for rows 0..9 and models 1..6, replacing
// existing files. False with a message in *error when a folder or file cannot be written.
bool WriteCalibrationSet(const QString& homeDir, QString* error = nullptr);

}  // namespace qzm
