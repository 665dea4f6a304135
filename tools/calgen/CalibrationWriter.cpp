/*
 * For each row and model the whole file text is built in memory, then written and committed, and
 * the first failure ends the run. fileText lays out the sections, and keys turns a function of the
 * code into one line per code. The curve functions are pure arithmetic on model, row and code, so
 * a rerun gives the same values.
 */
#include "CalibrationWriter.h"

#include "core/Calibration.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace qzm {

namespace {

constexpr int kCodes = kCalibrationCodes;

int dcInputs(int model) {
  return model <= 3 ? 1 : model <= 5 ? 2 : 4;
}

// Per-unit spread: a fixed factor within +-0.5 % for each model, row and table.
double spread(int model, int row, int table) {
  // Model 1, row 0, table 0 gives 7 % 11 - 5 = 2, a factor of 1.002.
  const int step = (model * 7 + row * 5 + table * 3) % 11 - 5;  // -5..5
  return 1.0 + step * 0.001;
}

double linear(double fullScale, int code) {
  return fullScale * code / (kCodes - 1);
}

double vac(int model, int row, int code) {
  // Joins the look-up's extension above 1024 (108.2 V + 0.4 V per code).
  constexpr int kKnee = 823;
  // The spread shifts this curve instead of scaling it, so the slope above the knee stays 0.4 V
  // per code in each file.
  const double offset = (spread(model, row, 4) - 1.0) * 10;  // +-0.05 V
  // Includes the offset, so both branches meet at the knee without a jump while code 0 still gives
  // 0 V.
  const double atKnee = 107.8 + offset - 0.4 * (kCodes - 1 - kKnee);
  if (code >= kKnee) return 107.8 + offset - 0.4 * (kCodes - 1 - code);
  return atKnee * code / kKnee;
}

double prta(int model, int row, int code) {
  const double offset = (spread(model, row, 6) - 1.0) * 40 + 0.2;  // 0..0.4
  // At code 120 about 63 % of the 3.5 points is reached, roughly 2.2.
  return 97.0 + 3.5 * (1.0 - std::exp(-code / 120.0)) + offset;
}

int temperature(int row, int code) {
  const int shift = row % 3 - 1;  // -1..1
  // Code 51 gives -20 + 20 = 0 degrees before the shift; the clamp below stops a shift of -1 from
  // giving -21 at code 0.
  const int degrees = static_cast<int>(std::lround(-20.0 + std::min(code, 255) * 100.0 / 255.0));
  return std::clamp(degrees + shift, -20, 80);
}

void section(QByteArray& out, const char* name) {
  out += '[';
  out += name;
  out += "]\r\n";
}

template <typename ValueOf>
void keys(QByteArray& out, const char* prefix, ValueOf valueOf) {
  for (int code = 0; code < kCodes; ++code) {
    out += prefix;
    out += QByteArray::number(code);
    out += '=';
    out += QByteArray::number(valueOf(code), 'f', 4);
    out += "\r\n";
  }
}

QByteArray fileText(int model, int row) {
  const double rated = ModelRatedPower(model);
  QByteArray out;
  out.reserve(200 * 1024);
  section(out, "ADC");
  keys(out, "ADC",
       [&](int j) { return linear(12.0 * dcInputs(model), j) * spread(model, row, 0); });
  section(out, "VDC");
  keys(out, "VDC", [&](int j) { return linear(60.0, j) * spread(model, row, 1); });
  section(out, "AAC");
  keys(out, "AACA", [&](int j) { return linear(rated * 1.3 / 100, j) * spread(model, row, 2); });
  keys(out, "AACB", [&](int j) { return linear(rated * 1.3 / 180, j) * spread(model, row, 3); });
  section(out, "VAC");
  keys(out, "VAC", [&](int j) { return vac(model, row, j); });
  section(out, "TMP");
  for (int code = 0; code < kCodes; ++code)
    out += "TMP" + QByteArray::number(code) + '=' + QByteArray::number(temperature(row, code)) +
           "\r\n";
  section(out, "PRT");
  keys(out, "PRTA", [&](int j) { return prta(model, row, j); });
  // The cap matters only near the top: 97 + 3.5 + 0.4 + 0.3 would approach 101.2.
  keys(out, "PRTB", [&](int j) { return std::min(prta(model, row, j) + 0.3, 101.0); });
  return out;
}

}  // namespace

bool WriteCalibrationSet(const QString& homeDir, QString* error) {
  const QDir home(homeDir);
  for (int row = 0; row < kCalibrationRows; ++row) {
    for (int model = 1; model <= 6; ++model) {
      const QString path = home.filePath(CalibrationFileName(model, row));
      if (!QDir().mkpath(QFileInfo(path).path())) {
        if (error) *error = QStringLiteral("cannot create the folder of %1").arg(path);
        return false;
      }
      // QSaveFile replaces the target only on commit, so a failed write keeps the old file; files
      // already committed in this run stay.
      QSaveFile file(path);
      if (!file.open(QIODevice::WriteOnly) || file.write(fileText(model, row)) < 0 ||
          !file.commit()) {
        if (error) *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
      }
    }
  }
  if (error) error->clear();
  return true;
}

}  // namespace qzm
