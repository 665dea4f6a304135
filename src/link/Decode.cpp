#include "Decode.h"

#include "FrameCodec.h"
#include "core/Conversions.h"

#include <cmath>
#include <limits>

namespace qzm {

namespace {

// The head of a data answer repeats the code and the inverter of its request. A late answer of
// an inverter that was given up on must not be stored as the reading of the next one.
bool fromInverter(const Answer& answer, int code, const QString& inverterId) {
  return answer.Code() == code && answer.Inverter() == inverterId;
}

// Amperes times volts (both x10000) more than 100 W above the model's rating: a misreading.
// Multiplied in floating point, as the product of two misread values overflows 64 bits.
bool AboveRating(Fixed4 current, Fixed4 voltage, int model) {
  return static_cast<double>(current) * static_cast<double>(voltage) >
         (ModelRatedPower(model) + 100) * 1e8;
}

// Doubles from here on do not fit a fixed-point value.
constexpr double kFixed4Limit = 9.2e18;

int le16(const QByteArray& d, int at) {
  return (static_cast<unsigned char>(d[at])) | (static_cast<unsigned char>(d[at + 1]) << 8);
}

}  // namespace

std::optional<StatusReading> DecodeStatus(const QString& inverterId, const Answer& answer,
                                          const Calibration& cal) {
  const std::optional<QByteArray> data = answer.Data(9);
  if (!data) return std::nullopt;
  const int row = answer.CalibrationRow();
  if (row < 0) return std::nullopt;  // not a status answer of any calibration row
  if (!fromInverter(answer, kCodeStatus, inverterId)) return std::nullopt;

  const QByteArray& d = *data;
  const int model = ModelOfID(inverterId);
  StatusReading r;
  r.calRow = row;
  r.acCurrentCode = le16(d, 4);
  r.acVoltage = cal.CalAcVoltage(model, le16(d, 6), row);
  r.dcCurrent = cal.CalDcCurrent(model, le16(d, 0), row);
  r.dcVoltage = cal.CalDcVoltage(model, le16(d, 2), row);
  r.acCurrent = cal.CalAcCurrent(model, r.acCurrentCode, row, r.acVoltage);
  r.temperature = cal.CalTemperature(static_cast<unsigned char>(d[8]), row);
  // An apparent output more than 100 W above the rating is a misreading, and so is an input
  // no panel of the model can deliver (a code beyond the tables reads thousands of amperes).
  if (AboveRating(r.acCurrent, r.acVoltage, model) || AboveRating(r.dcCurrent, r.dcVoltage, model))
    r.dcCurrent = r.dcVoltage = r.acCurrent = r.acVoltage = 0;
  return r;
}

std::optional<FiveMinuteReading> DecodeFiveMinute(const QString& inverterId, const Answer& answer,
                                                  const Calibration& cal) {
  const std::optional<QByteArray> data = answer.Data(20);
  if (!data) return std::nullopt;
  const int row = answer.CalibrationRow();
  if (row < 0) return std::nullopt;
  if (!fromInverter(answer, kCodeChartData, inverterId)) return std::nullopt;

  const QByteArray& d = *data;
  const int model = ModelOfID(inverterId);
  const Fixed4 limit = static_cast<Fixed4>(ModelRatedPower(model) + 100) * 10000;
  FiveMinuteReading r;
  r.calRow = row;
  r.digits = HexDigits(d);
  for (int n = 0; n < 5; ++n) {
    const int currentCode = le16(d, n * 4);
    const int voltageCode = le16(d, n * 4 + 2);
    const Fixed4 v = cal.CalAcVoltage(model, voltageCode, row);
    const Fixed4 i = cal.CalAcCurrent(model, currentCode, row, v);
    const double product = static_cast<double>(i) * static_cast<double>(v) / 10000.0;
    // Beyond 64 bits the product of two misread values is far above any rating.
    if (!(std::fabs(product) < kFixed4Limit)) continue;
    const Fixed4 raw = NearestEven(product);
    if (cal.CalPower(model, currentCode, row, v, raw) < limit) {
      ++r.samples;
      // Accumulated with the correction of code 1023; one sample stands for one minute.
      const Fixed4 p = cal.CalPower(model, 1023, row, v, raw);
      if (__builtin_add_overflow(r.powerSum, p, &r.powerSum))  // only tables that are nonsense
        r.powerSum =
            p > 0 ? std::numeric_limits<Fixed4>::max() : std::numeric_limits<Fixed4>::min();
      r.energy = NearestEven(static_cast<double>(r.energy) + static_cast<double>(p) / 60000.0);
    }
  }
  r.energy = NearestEven(RoundTo(4, static_cast<double>(r.energy) / 10000.0) * 10000.0);
  return r;
}

}  // namespace qzm
