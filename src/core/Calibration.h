#pragma once
// Inverter models and the per-model calibration tables that turn raw converter codes into
// amperes, volts, degrees and corrected watts.

#include "SharedState.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace qzm {

QString ModelName(int model, const QString& unchanged = QString());      // by edition
QString TileModelName(int model, const QString& unchanged = QString());  // always generic
int ModelRatedPower(int model);

constexpr int kCalibrationRows = 10;     // rows 0..9, reported by each inverter
constexpr int kCalibrationCodes = 1024;  // codes 0..1023 come from the files

// Calibration file of a model (1..6) and row, relative to the installation folder, with
// forward slashes: "MIArray/MIArray3/MI600.cfg". Empty for a model outside 1..6.
QString CalibrationFileName(int model, int row);

// A calibration file (or folder of files) the load could not take whole. The measurements it
// would give read 0, as the start goes on without it; the station names each one.
struct CalibrationProblem {
  enum Kind {
    Missing,     // the file, or the folder of a row or of every row, is not there
    Unreadable,  // there, but it cannot be read (reason)
    Damaged,     // read, but sections are missing or hold only part of the codes 0..1023
  };
  Kind kind = Missing;
  QString file;    // relative to the installation: "MIArray/MIArray3/MI600.cfg", "MIArray/MIArray3"
  QString reason;  // Unreadable: the system's reason
  QStringList missingSections;     // Damaged: "[ADC]", ...
  QStringList incompleteSections;  // Damaged: "[PRT] 300/1024", ...
};

// The problem in the language of the settings, for the status log.
QString CalibrationProblemText(const CalibrationProblem& problem, const SystemSettings& settings);

class Calibration {
 public:
  Calibration();
  ~Calibration();

  // Reads "MIArray/MIArray<row>/MI*.cfg" below homeDir, each file parsed once. Missing files
  // or keys give zeros (every table is cleared first); a value that is not a decimal number
  // fails the load, naming file and key in *error. Temperatures that are not integers read 0.
  // Every file, folder or section the last load missed is in problems().
  bool LoadCalibration(const QString& homeDir, QString* error = nullptr);
  const std::vector<CalibrationProblem>& problems() const { return problems_; }

  // Look-ups, x10000 unless said otherwise. Model outside 1..6, row outside 0..9 or a
  // negative code give 0; a code above 1024 gives 108.2 + 0.4 per code above 1024 without
  // touching the tables; code 1024 reads the never-loaded entry, 0. Negative entries read 0.

  Fixed4 CalDcCurrent(int model, int code, int row) const;
  Fixed4 CalDcVoltage(int model, int code, int row) const;
  Fixed4 CalAcVoltage(int model, int code, int row) const;
  // Table AACB from 170.0 V (1 700 000) on, else AACA.
  Fixed4 CalAcCurrent(int model, int code, int row, Fixed4 acVoltage) const;
  // rawPower x PRTB% above 170.0 V, x PRTA% up to 170.0 V, x 99% for codes from 1024 on or a
  // model outside 1..6; rounded to the nearest integer, ties to even. No clamping.
  Fixed4 CalPower(int model, int code, int row, Fixed4 acVoltage, Fixed4 rawPower) const;
  // Whole degrees from the MI295 files: code above 255 gives 0, below 0 gives 80.
  int CalTemperature(int code, int row) const;

 private:
  struct Tables;
  std::unique_ptr<Tables> t_;
  std::vector<CalibrationProblem> problems_;
};

}  // namespace qzm
