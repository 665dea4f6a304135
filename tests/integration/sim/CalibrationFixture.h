#pragma once
// A small installation folder with calibration files whose steps are uneven, so code
// inversion is tested against real station look-ups and not against a straight line.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cmath>

namespace zelsim::test {

inline void WriteCalibrationFile(const QString& path) {
  QString text;
  auto section = [&text](const char* name, const char* key, auto value) {
    text += QStringLiteral("[%1]\n").arg(QLatin1String(name));
    for (int j = 0; j < 1024; ++j) {
      text += QStringLiteral("%1%2=%3\n").arg(QLatin1String(key)).arg(j).arg(value(j));
    }
  };
  auto dec = [](double v) { return QString::number(v, 'f', 4); };
  section("ADC", "ADC", [&](int j) { return dec(0.008 * j + 0.000004 * j * j); });
  section("VDC", "VDC", [&](int j) { return dec(0.05 * j + 0.00001 * j * j); });
  section("AAC", "AACA", [&](int j) { return dec(0.004 * j); });
  section("AAC", "AACB", [&](int j) { return dec(0.003 * j + 0.000002 * j * j); });
  section("VAC", "VAC", [&](int j) { return dec(0.1 * j); });
  section("TMP", "TMP", [](int j) { return QString::number(j / 2 - 20); });
  section("PRT", "PRTA", [&](int j) { return dec(96.0 + 2.0 * j / 1023); });
  section("PRT", "PRTB", [&](int j) { return dec(97.0 + 2.0 * j / 1023); });
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(text.toLatin1());
}

// Files for every model in the rows the tests use.
class CalibrationHome {
 public:
  CalibrationHome() {
    const char* files[] = {"MI295", "MI300", "MI350", "MI600", "MI800", "MI1200"};
    for (int row : {0, 3, 9}) {
      for (const char* f : files) {
        WriteCalibrationFile(dir_.filePath(
            QStringLiteral("MIArray/MIArray%1/%2.cfg").arg(row).arg(QLatin1String(f))));
      }
    }
  }
  QString Path() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
};

}  // namespace zelsim::test
