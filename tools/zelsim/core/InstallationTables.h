#pragma once
// The look-up tables the simulator inverts: the installation's calibration files when a folder
// is given, evenly spaced tables otherwise.

#include "CodeTables.h"

#include "core/Calibration.h"

#include <QString>

#include <memory>

namespace zelsim {

// The station's own look-ups over loaded calibration files.
class CalibrationTables : public CodeTables {
 public:
  // Loads MIArray/MIArray<n>/MI*.cfg below home; false with the reason when a file is bad.
  bool Load(const QString& home, QString* error) { return cal_.LoadCalibration(home, error); }

  Fixed4 DcCurrent(int model, int code, int row) const override {
    return cal_.CalDcCurrent(model, code, row);
  }
  Fixed4 DcVoltage(int model, int code, int row) const override {
    return cal_.CalDcVoltage(model, code, row);
  }
  Fixed4 AcVoltage(int model, int code, int row) const override {
    return cal_.CalAcVoltage(model, code, row);
  }
  Fixed4 AcCurrent(int model, int code, int row, Fixed4 acVoltage) const override {
    return cal_.CalAcCurrent(model, code, row, acVoltage);
  }
  Fixed4 Power(int model, int code, int row, Fixed4 acVoltage, Fixed4 rawPower) const override {
    return cal_.CalPower(model, code, row, acVoltage, rawPower);
  }
  int Temperature(int code, int row) const override { return cal_.CalTemperature(code, row); }

 private:
  qzm::Calibration cal_;
};

std::unique_ptr<CodeTables> InstallationTables(const QString& home, QString* error);

}  // namespace zelsim
