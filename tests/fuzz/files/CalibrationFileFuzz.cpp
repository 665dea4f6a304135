// A calibration file never crashes the load. A file that loads gives, at every code of the
// tables, the number its key holds (negative numbers read 0, a missing key reads 0), nothing
// for the models and rows it is not, and power corrections that stay defined whatever the
// numbers; the readings decoded through it stay within the model's rating (or read 0) and
// defined. A file that does not load names itself. Loading the same file twice is the same.
#include "core/Calibration.h"
#include "core/CalibrationFile.h"
#include "core/Conversions.h"
#include "fuzz/support/FuzzCheck.h"
#include "link/Decode.h"
#include "link/FrameCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <charconv>
#include <cstdint>
#include <limits>

using namespace qzm;

namespace {

// The file fuzzed is the ZEL-295 file of row 0, the one that also holds the temperatures.
constexpr int kModel = 1;
constexpr int kRow = 0;

struct Home {
  QCoreApplication* app;
  QTemporaryDir dir;
  QString file;
};

Home& TheHome() {
  static int argc = 1;
  static char name[] = "fuzz_calibration_file";
  static char* argv[] = {name, nullptr};
  static Home home{new QCoreApplication(argc, argv), {}, {}};
  if (home.file.isEmpty()) {
    const QString name = CalibrationFileName(kModel, kRow);
    QDir(home.dir.path()).mkpath(name.section(QLatin1Char('/'), 0, -2));
    home.file = QDir(home.dir.path()).filePath(name);
  }
  return home;
}

Fixed4 Expected(const CalibrationFile& file, CalibrationFile::Key key, int code) {
  const auto text = file.value(key, code);
  if (!text) return 0;
  bool ok = false;
  const Fixed4 v = DecTextToFixed4(text->data(), text->size(), &ok);
  FUZZ_CHECK(ok, "a loaded file holds only numbers");
  return v < 0 ? 0 : v;
}

int ExpectedDegrees(const CalibrationFile& file, int code) {
  const auto text = file.value(CalibrationFile::TMP, code);
  if (!text) return 0;
  std::string_view t = *text;
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  std::int32_t v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  return ec == std::errc() && end == t.data() + t.size() && !t.empty() ? v : 0;
}

void CheckLoaded(const Calibration& cal, const CalibrationFile& file) {
  constexpr Fixed4 k120V = 1200000, k230V = 2300000;
  for (int code = 0; code < kCalibrationCodes; ++code) {
    FUZZ_CHECK(cal.CalDcCurrent(kModel, code, kRow) == Expected(file, CalibrationFile::ADC, code),
               "ADC is the file's number");
    FUZZ_CHECK(cal.CalDcVoltage(kModel, code, kRow) == Expected(file, CalibrationFile::VDC, code),
               "VDC is the file's number");
    FUZZ_CHECK(cal.CalAcVoltage(kModel, code, kRow) == Expected(file, CalibrationFile::VAC, code),
               "VAC is the file's number");
    FUZZ_CHECK(
        cal.CalAcCurrent(kModel, code, kRow, k120V) == Expected(file, CalibrationFile::AACA, code),
        "AACA is the file's number");
    FUZZ_CHECK(
        cal.CalAcCurrent(kModel, code, kRow, k230V) == Expected(file, CalibrationFile::AACB, code),
        "AACB is the file's number");
    if (code <= 255)
      FUZZ_CHECK(cal.CalTemperature(code, kRow) == ExpectedDegrees(file, code),
                 "TMP is the file's whole number");
    // The correction of a power of 100 W reads the factor back; extreme powers saturate.
    for (const Fixed4 volts : {k120V, k230V}) {
      const auto key = volts > 1700000 ? CalibrationFile::PRTB : CalibrationFile::PRTA;
      const auto text = file.value(key, code);
      bool ok = false;
      const Fixed4 factor = text ? DecTextToFixed4(text->data(), text->size(), &ok) : 0;
      if (factor >= -9000000000LL && factor <= 9000000000LL)
        FUZZ_CHECK(cal.CalPower(kModel, code, kRow, volts, 1000000) == factor,
                   "the power correction is the file's percentage");
      for (const Fixed4 raw :
           {std::numeric_limits<Fixed4>::max(), std::numeric_limits<Fixed4>::min(), Fixed4{-1}})
        (void)cal.CalPower(kModel, code, kRow, volts, raw);
    }
    // Other models and rows have no file.
    FUZZ_CHECK(cal.CalAcVoltage(2, code, kRow) == 0 && cal.CalAcVoltage(kModel, code, 1) == 0,
               "a model or row without a file reads 0");
  }
}

// An answer of inverter 2001 (a ZEL-295) made with calibration row 0, carrying `data`.
Answer AnswerOf(int code, const QByteArray& data) {
  QByteArray frame;
  frame.append(static_cast<char>(code)).append(QByteArray::fromHex("12345678"));
  frame.append(QByteArray::fromHex("2001"));
  frame.append(static_cast<char>(code == kCodeStatus ? 0x65 : 0x68)).append(data);
  return Answer::Parse(frame, false);
}

void Le16(QByteArray& d, int code) {
  d.append(static_cast<char>(code & 0xFF)).append(static_cast<char>(code >> 8));
}

// The station's two reads of the tables: the status and the five-minute samples.
void CheckDecoded(const Calibration& cal) {
  const QString id = QStringLiteral("2001");
  const double rating = (ModelRatedPower(kModel) + 100) * 1e8;
  for (int code = 0; code < 1100; code += 7) {
    QByteArray status;
    for (int k = 0; k < 4; ++k) Le16(status, (code + 257 * k) % 1100);
    status.append(static_cast<char>(code & 0xFF));
    const auto reading = DecodeStatus(id, AnswerOf(kCodeStatus, status), cal);
    FUZZ_CHECK(reading, "a status answer decodes");
    FUZZ_CHECK(
        static_cast<double>(reading->acCurrent) * static_cast<double>(reading->acVoltage) <=
                rating &&
            static_cast<double>(reading->dcCurrent) * static_cast<double>(reading->dcVoltage) <=
                rating,
        "a status reading stays within the model's rating");
    QByteArray samples;
    for (int n = 0; n < 5; ++n) {
      Le16(samples, (code + 131 * n) % 1100);
      Le16(samples, (1099 - code + 61 * n) % 1100);
    }
    const auto minutes = DecodeFiveMinute(id, AnswerOf(kCodeChartData, samples), cal);
    FUZZ_CHECK(minutes && minutes->samples >= 0 && minutes->samples <= 5, "five samples decode");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Home& home = TheHome();
  {
    QFile f(home.file);
    FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "the fuzzed file is written");
    f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  static Calibration first, second;
  QString error1, error2;
  const bool ok1 = first.LoadCalibration(home.dir.path(), &error1);
  const bool ok2 = second.LoadCalibration(home.dir.path(), &error2);
  FUZZ_CHECK(ok1 == ok2 && error1 == error2, "loading is deterministic");
  FUZZ_CHECK(first.problems().size() == second.problems().size(), "the problems are the same");
  if (!ok1) {
    FUZZ_CHECK(error1.startsWith(CalibrationFileName(kModel, kRow)),
               "a refused file is named in the error");
    return 0;
  }
  FUZZ_CHECK(error1.isEmpty(), "a loaded file leaves no error");
  CalibrationFile file;
  FUZZ_CHECK(file.read(home.file), "a loaded file reads");
  CheckLoaded(first, file);
  CheckDecoded(first);
  for (int code = 0; code < kCalibrationCodes; code += 97)
    FUZZ_CHECK(first.CalAcVoltage(kModel, code, kRow) == second.CalAcVoltage(kModel, code, kRow) &&
                   first.CalPower(kModel, code, kRow, 2300000, 1000000) ==
                       second.CalPower(kModel, code, kRow, 2300000, 1000000),
               "two loads give the same tables");
  return 0;
}
