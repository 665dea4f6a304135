#pragma once
// Inverter models and the per-model calibration tables that turn raw converter codes into
// amperes, volts, degrees and corrected watts.

#include "SharedState.h"

#include <QString>

#include <memory>

namespace qzm {

QString ModelName(int model, const QString& unchanged = QString());      // by edition
QString TileModelName(int model, const QString& unchanged = QString());  // always generic
int ModelRatedPower(int model);

class Calibration {
 public:
  Calibration();
  ~Calibration();

  // Reads "MIArray/MIArray<row>/MI*.cfg" below homeDir. Missing files or keys give zeros;
  // a value that is not a decimal number fails the load, naming file and key in *error.
  bool LoadCalibration(const QString& homeDir, QString* error = nullptr);

  Fixed4 CalDcCurrent(int model, int code, int row) const;
  Fixed4 CalDcVoltage(int model, int code, int row) const;
  Fixed4 CalAcVoltage(int model, int code, int row) const;
  Fixed4 CalAcCurrent(int model, int code, int row, Fixed4 acVoltage) const;
  Fixed4 CalPower(int model, int code, int row, Fixed4 acVoltage, Fixed4 rawPower) const;
  int CalTemperature(int code, int row) const;

 private:
  struct Tables;
  std::unique_ptr<Tables> t_;
};

}  // namespace qzm
