// A generated calibration set loads and describes plausible, searchable devices.
#include "CalibrationWriter.h"
#include "core/Calibration.h"

#include <QTemporaryDir>
#include <functional>

#include <gtest/gtest.h>

using namespace qzm;

namespace {

class GeneratedSet : public ::testing::Test {
 protected:
  // The set is written and loaded once, and all tests of the suite share it. Both objects are
  // allocated before the first ASSERT, which returns early on failure, so teardown has valid
  // pointers to delete.
  static void SetUpTestSuite() {
    dir = new QTemporaryDir;
    cal = new Calibration;
    QString error;
    ASSERT_TRUE(WriteCalibrationSet(dir->path(), &error)) << error.toStdString();
    ASSERT_TRUE(cal->LoadCalibration(dir->path(), &error)) << error.toStdString();
  }
  static void TearDownTestSuite() {
    delete cal;
    delete dir;
  }
  static QTemporaryDir* dir;
  static Calibration* cal;
};

QTemporaryDir* GeneratedSet::dir = nullptr;
Calibration* GeneratedSet::cal = nullptr;

// Fixed4 counts ten-thousandths, so 2300000 is 230 V. The two voltages lie on either side of 170
// V, where the current and correction lookups change tables.
constexpr Fixed4 k230V = 2300000;
constexpr Fixed4 k120V = 1200000;

}  // namespace

TEST_F(GeneratedSet, MeasurementTablesRiseWithTheCode) {
  for (int model = 1; model <= 6; ++model) {
    for (int row = 0; row < kCalibrationRows; ++row) {
      // The lambdas capture model and row by reference, so this table must be rebuilt for each row
      // and not outlive the loop body.
      const struct {
        const char* table;
        std::function<Fixed4(int)> lookUp;
      } tables[] = {
          {"ADC", [&](int j) { return cal->CalDcCurrent(model, j, row); }},
          {"VDC", [&](int j) { return cal->CalDcVoltage(model, j, row); }},
          {"AACA", [&](int j) { return cal->CalAcCurrent(model, j, row, k120V); }},
          {"AACB", [&](int j) { return cal->CalAcCurrent(model, j, row, k230V); }},
          {"VAC", [&](int j) { return cal->CalAcVoltage(model, j, row); }},
      };
      for (const auto& t : tables) {
        EXPECT_EQ(t.lookUp(0), 0) << t.table << " model " << model << " row " << row;
        for (int j = 1; j < kCalibrationCodes; ++j)
          ASSERT_GT(t.lookUp(j), t.lookUp(j - 1))
              << t.table << " model " << model << " row " << row << " code " << j;
      }
      // The AC voltage table runs into the extension above 1024 without a step back.
      const Fixed4 top = cal->CalAcVoltage(model, 1023, row);
      // Code 1023 must lie above 107 V yet below the first extrapolated value. Code 1024 is left
      // out because it belongs to neither range and reads 0.
      EXPECT_GT(top, 1070000);
      EXPECT_LT(top, cal->CalAcVoltage(model, 1025, row));
      EXPECT_LE(cal->CalDcVoltage(model, 1023, row), 610000);
    }
  }
}

TEST_F(GeneratedSet, CorrectionsAndTemperaturesStayInRange) {
  for (int row = 0; row < kCalibrationRows; ++row) {
    for (int model = 1; model <= 6; ++model) {
      for (int j = 0; j < kCalibrationCodes; ++j) {
        for (Fixed4 volts : {k120V, k230V}) {
          // A raw power of 100 W shows the correction factor in hundredths of a percent.
          const Fixed4 corrected = cal->CalPower(model, j, row, volts, 1000000);
          // The bounds allow a correction of 97 to 101 percent.
          ASSERT_GE(corrected, 970000) << model << " " << row << " " << j;
          ASSERT_LE(corrected, 1010000) << model << " " << row << " " << j;
        }
      }
    }
    // Rows 2, 5 and 8 start one degree higher, at -19.
    EXPECT_EQ(cal->CalTemperature(0, row), -20 + (row % 3 == 2 ? 1 : 0));
    for (int j = 1; j <= 255; ++j) {
      // Equal neighbours are allowed: 256 codes share about 100 whole degrees.
      ASSERT_GE(cal->CalTemperature(j, row), cal->CalTemperature(j - 1, row)) << j;
      ASSERT_LE(cal->CalTemperature(j, row), 80) << j;
    }
    EXPECT_GE(cal->CalTemperature(255, row), 79);
  }
}

TEST_F(GeneratedSet, RatedPowerIsReachableOnBothMains) {
  // The decoding chain: voltage code -> volts, current code -> amperes, their product corrected.
  for (int model = 1; model <= 6; ++model) {
    const double rated = ModelRatedPower(model);
    for (int voltageCode : {1024 + 50, 1024 + 305}) {  // 128.2 V and 230.2 V
      const Fixed4 volts = cal->CalAcVoltage(model, voltageCode, 0);
      double best = 0;
      for (int j = 0; j < kCalibrationCodes; ++j) {
        const Fixed4 amps = cal->CalAcCurrent(model, j, 0, volts);
        // Both factors carry the 10000 scale, so one division restores it: 10000 (1 A) times
        // 2302000 (230.2 V) gives 2302000, or 230.2 W.
        const Fixed4 raw = amps * volts / 10000;
        const double watts = cal->CalPower(model, j, 0, volts, raw) / 10000.0;
        // best ends as the power of the last code not above the rating, so the check below needs
        // codes fine enough to land within 5 W of it.
        if (watts <= rated) best = watts;
      }
      EXPECT_GT(best, rated - 5) << "model " << model << " at " << volts / 10000.0 << " V";
      // The uncorrected power at the highest code must exceed the rating, or the code range would
      // cut it off.
      const Fixed4 fullAmps = cal->CalAcCurrent(model, 1023, 0, volts);
      EXPECT_GT(fullAmps * volts / 100000000.0, rated) << "model " << model;
    }
  }
}

TEST_F(GeneratedSet, RowsDifferSlightly) {
  for (int model = 1; model <= 6; ++model) {
    const Fixed4 first = cal->CalDcVoltage(model, 800, 0);
    bool differs = false;
    for (int row = 1; row < kCalibrationRows; ++row) {
      const Fixed4 v = cal->CalDcVoltage(model, 800, row);
      differs = differs || v != first;
      // Each row may stray 1.1 percent from row 0: a first value of 400000 allows 4400 either way.
      EXPECT_NEAR(static_cast<double>(v), static_cast<double>(first), first * 0.011);
    }
    EXPECT_TRUE(differs) << "model " << model;
  }
}
