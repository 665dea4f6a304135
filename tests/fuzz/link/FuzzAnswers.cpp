// Answers and their handling. Property: any bytes answered to any request the station sends
// never crash the link; decoding is pure (the same answer twice gives the same reading); and
// whatever was answered, every value the plant holds afterwards is within the model's rating:
// currents and voltages not negative, neither AC nor DC power more than the 100 W above the
// rating that the decoder lets through, the five-minute power not above that limit (with the
// calibration's power correction), no energy negative, temperatures within the calibration's,
// the limit a percentage and the state one of the known ones.
#include "fuzz/link/FuzzInput.h"
#include "fuzz/link/FuzzLink.h"
#include "fuzz/support/FuzzCheck.h"
#include "link/Decode.h"

#include <algorithm>

using namespace qzm;
using namespace qzm::fuzz;

namespace {

// What the calibration can make of any code: its temperature range, and how far the power
// correction of code 1023 (with which samples are summed) can be above that of the code a
// sample is judged by.
struct Bounds {
  int minTemperature = 1000, maxTemperature = -1000;
  double correction[7] = {};  // by model: highest correction / lowest one
};

const Bounds& CalibrationBounds() {
  static const Bounds bounds = [] {
    const Calibration& cal = SimulatorCalibration();
    Bounds b;
    for (int row = 0; row < kCalibrationRows; ++row)
      for (int code = 0; code <= 255; ++code) {
        b.minTemperature = std::min(b.minTemperature, cal.CalTemperature(code, row));
        b.maxTemperature = std::max(b.maxTemperature, cal.CalTemperature(code, row));
      }
    constexpr Fixed4 kRaw = 100000000;
    for (int model = 1; model <= 6; ++model) {
      double low = 1e9, high = 0;
      for (int row = 0; row < kCalibrationRows; ++row)
        for (Fixed4 volts : {Fixed4(1000000), Fixed4(2000000)})
          for (int code = 0; code <= kCalibrationCodes; ++code) {
            const double c =
                static_cast<double>(cal.CalPower(model, code, row, volts, kRaw)) / kRaw;
            low = std::min(low, c);
            high = std::max(high, c);
          }
      b.correction[model] = high / low;
    }
    return b;
  }();
  return bounds;
}

// W: the most a model's reading may show (the decoder's limit).
double Limit(int model) {
  return ModelRatedPower(model) + 100.0;
}

bool SameStatus(const std::optional<StatusReading>& a, const std::optional<StatusReading>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a ||
         (a->calRow == b->calRow && a->dcCurrent == b->dcCurrent && a->dcVoltage == b->dcVoltage &&
          a->acCurrent == b->acCurrent && a->acVoltage == b->acVoltage &&
          a->acCurrentCode == b->acCurrentCode && a->temperature == b->temperature);
}

bool SameFive(const std::optional<FiveMinuteReading>& a,
              const std::optional<FiveMinuteReading>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->calRow == b->calRow && a->digits == b->digits && a->samples == b->samples &&
                a->powerSum == b->powerSum && a->energy == b->energy);
}

void CheckPlant(const SharedState& shared) {
  const Bounds& bounds = CalibrationBounds();
  for (int n = 1; n <= shared.MaxInverterNum; ++n) {
    const InverterSlot& s = shared.slot(n);
    const int model = s.InverterModel;
    const double limit = Limit(model);
    FUZZ_CHECK(s.InverterStatus >= StatusOn && s.InverterStatus <= StatusNull,
               "an inverter state that is none of the known ones");
    FUZZ_CHECK(s.DcCurrent >= 0 && s.DcVoltage >= 0 && s.AcCurrent >= 0 && s.AcVoltage >= 0,
               "a negative current or voltage");
    FUZZ_CHECK(static_cast<double>(s.AcCurrent) * static_cast<double>(s.AcVoltage) <= limit * 1e8,
               "AC power above what the model can give");
    FUZZ_CHECK(static_cast<double>(s.DcCurrent) * static_cast<double>(s.DcVoltage) <= limit * 1e8,
               "DC power above what the model can take");
    FUZZ_CHECK(s.Temperature == 0 || (s.Temperature >= bounds.minTemperature &&
                                      s.Temperature <= bounds.maxTemperature),
               "a temperature outside the calibration's");
    FUZZ_CHECK(s.InverterCalRow >= 0 && s.InverterCalRow < kCalibrationRows,
               "a calibration row outside 0..9");
    FUZZ_CHECK(s.PowerTrack >= 0 && s.PowerTrack <= 100, "a power limit that is no percentage");
    const double power = limit * bounds.correction[model];
    FUZZ_CHECK(s.PowerFive >= 0 && s.PowerFive <= power,
               "five-minute power negative or above what the model can give");
    // Five one-minute samples at most, each at most that power.
    FUZZ_CHECK(s.KwhFive >= 0 && s.KwhFive <= power * 5 / 60 / 1000 + 0.0001,
               "five-minute energy negative or above what the model can give");
    FUZZ_CHECK(s.KwhDay >= 0, "negative energy of the day");
  }
  FUZZ_CHECK(shared.PlantKwhDay >= 0 && shared.PlantKwhMonth >= 0 && shared.PlantKwhYear >= 0 &&
                 shared.PlantKwhAll >= 0,
             "negative plant energy");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  FuzzLink f(ProtoSerial);
  const Calibration& cal = SimulatorCalibration();
  for (int n = 1; n <= f.shared.MaxInverterNum; ++n)
    f.shared.slot(n).InverterStatus = in.Byte() % 4;

  while (!in.Empty()) {
    const Command request = Request(in.Byte());
    const int how = in.Byte();
    const bool network = how & 1;
    f.shared.iProtocol = network ? ProtoUdp : ProtoSerial;
    const QueueId queues[] = {QueueId::Poll, QueueId::Patrol, QueueId::Manual, QueueId::None};
    f.link.Context().st.queueInProgress = queues[(how >> 1) % 4];
    QByteArray bytes = in.Piece();
    // Often an answer that starts as the request does, as the devices' answers do.
    if (how & 8) bytes.prepend(request.Frame().left(7));

    const Answer answer = Answer::Parse(bytes, network);
    const Answer again = Answer::Parse(bytes, network);
    FUZZ_CHECK(answer.Bytes() == bytes && again.Bytes() == bytes && answer.Code() == again.Code() &&
                   answer.Modem() == again.Modem() && answer.Inverter() == again.Inverter() &&
                   answer.CalibrationRow() == again.CalibrationRow(),
               "parsing the same bytes twice gave two answers");
    FUZZ_CHECK(answer.CalibrationRow() >= -1 && answer.CalibrationRow() < kCalibrationRows,
               "a calibration row outside 0..9");
    const QString inverter = request.Inverter();
    const auto status = DecodeStatus(inverter, answer, cal);
    FUZZ_CHECK(SameStatus(status, DecodeStatus(inverter, answer, cal)),
               "decoding the same status answer twice gave two readings");
    const auto five = DecodeFiveMinute(inverter, answer, cal);
    FUZZ_CHECK(SameFive(five, DecodeFiveMinute(inverter, answer, cal)),
               "decoding the same five-minute answer twice gave two readings");
    if (five)
      FUZZ_CHECK(
          five->samples >= 0 && five->samples <= 5 && five->powerSum >= 0 && five->energy >= 0,
          "a five-minute reading with impossible samples or negative power");

    const bool settled = f.link.Responses().ParseAnswer(request, answer);
    // A command that got no acceptable answer fails in the end.
    if (!settled && how & 16) f.link.Responses().ApplyCommandFailure(request);
    CheckPlant(f.shared);
  }
  return 0;
}
