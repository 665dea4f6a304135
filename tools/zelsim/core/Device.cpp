/*
 * Plays the modem and its inverters, one request at a time. Handle strips the network prefix, lets
 * Dispatch check and execute the command, then applies the garbage and wrong-echo faults to the
 * finished answer, so a command takes effect even when its answer is spoiled. Status and
 * FiveMinutes turn a simulated reading into table codes and decode those codes again, because the
 * values line must show what the codes mean and not what the sun curve gave. Inverter state, modem
 * ID and the unlock flag persist between calls, so the order of requests matters.
 */
#include "Device.h"

#include "CodeInverter.h"

#include <QStringList>

#include <cmath>

namespace zelsim {

namespace {

constexpr std::uint8_t kTrailerOffset = 0x8D;  // F2..FA end in their code minus 0x8D

// Rounds to the nearest step instead of truncating: 1.23456 becomes 12346, where a plain cast
// would give 12345.
Fixed4 ToFixed(double v) {
  return static_cast<Fixed4>(std::llround(v * 10000.0));
}
QString Shown(Fixed4 v) {
  return QString::number(v / 10000.0, 'f', 4);
}
QString IdText(std::uint16_t id) {
  return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')).toUpper();
}

// Low byte first: code 1023 (03FF) goes out as FF 03.
void PutLe16(QByteArray& b, int code) {
  b.append(char(code & 0xFF));
  b.append(char((code >> 8) & 0xFF));
}

// Stand-in for what the devices put between head and data on the network; the station skips
// it, so a recognisable pattern shows up at once if it does not.
QByteArray ExtraBytes(int n) {
  QByteArray b;
  for (int i = 0; i < n; ++i) b.append(char(0xE0 + i));
  return b;
}

// Byte 8 of status and five-minute answers: high nibble 6 + calibration row (65..F5, 68..F8).
std::uint8_t RowByte(int row, std::uint8_t low) {
  // Row 0 with low nibble 5 gives 65 and row 9 gives F5. Row 10 would no longer fit the high
  // nibble, so the row has to stay within 0..9.
  return std::uint8_t(((6 + row) << 4) | low);
}

}  // namespace

Reading PanelReading(const SunCurve& sun, const PanelFaults& faults, std::uint16_t id, bool on,
                     int limitPercent, double minuteOfDay) {
  Reading r = sun.At(id, on, limitPercent, minuteOfDay);
  const double share = faults.Share(id, minuteOfDay);
  // Power and both currents shrink by the same factor while the voltages stay, so power and volts
  // times amps keep their ratio. A share of 0.5 turns 200 W into 100 W at an unchanged voltage.
  r.power *= share;
  r.acCurrent *= share;
  r.dcCurrent *= share;
  return r;
}

Device::Device(DeviceConfig config, const CodeTables& tables, SunCurve sun)
    : cfg_(std::move(config)), tables_(tables), sun_(sun) {
  // Reads cfg_ because config has already been moved from. Each inverter starts switched on with a
  // limit of 100 percent. The tables are held by reference and must outlive the device.
  for (const InverterSpec& s : cfg_.inverters) inverters_.append(InverterState{s});
}

Device::InverterState* Device::Find(std::uint16_t id) {
  // With duplicate IDs the first entry wins. The pointer leads into inverters_, so changes made
  // through it persist until the next request.
  for (InverterState& inv : inverters_) {
    if (inv.spec.id == id) return &inv;
  }
  return nullptr;
}

std::optional<Answer> Device::Handle(const QByteArray& frame, double minuteOfDay) {
  if (cfg_.faults.silentModem) return std::nullopt;
  // The prefix is cut by its length; a network request of 11 bytes leaves the 8-byte head, and
  // bytes after the head are ignored.
  const QByteArray body = cfg_.network ? frame.mid(kNetPrefix.size()) : frame;
  if (body.size() < kRequestSize) return std::nullopt;
  const FrameHead head = FrameHead::Parse(body.left(kRequestSize));
  std::optional<Answer> answer = Dispatch(head, minuteOfDay);
  if (!answer) return answer;

  const Faults& f = cfg_.faults;
  const bool addressed = head.code >= 0xF1 && head.code <= 0xF5;
  // Garbage takes precedence over a wrong echo. The length stays the same, but prefix and head are
  // overwritten too, and the values line is dropped because the bytes no longer carry those
  // values.
  if (addressed && f.garbage.contains(head.inverter)) {
    for (char& c : answer->bytes) c = char(random_.bounded(256));
    answer->valuesLine.clear();
  } else if (addressed ? f.wrongEcho.contains(head.inverter) : f.wrongEchoModem) {
    const int at = (cfg_.network ? kNetPrefix.size() : 0) + 6;  // low byte of the inverter ID
    // Flipping the lowest bit is certain to change the byte: ID 1234 comes back as 1235. Finish
    // puts the whole head into each answer, so the index is in range.
    answer->bytes[at] = char(answer->bytes[at] ^ 0x01);
  }
  return answer;
}

std::optional<Answer> Device::Dispatch(const FrameHead& head, double minuteOfDay) {
  const bool ownModem = head.modem == cfg_.modemId;
  // For F2 the expected trailer is F2 minus 8D, which is 65. Only the cases that test this flag
  // enforce it: F1 carries the power limit in that byte, E4 the unlock byte, and FE does not look
  // at it.
  const bool trailerOk = head.trailer == std::uint8_t(head.code - kTrailerOffset);
  switch (head.code) {
    case 0xF1:
    case 0xF2:
    case 0xF3:
    case 0xF4:
    case 0xF5: {
      if (!ownModem || (head.code != 0xF1 && !trailerOk)) return std::nullopt;
      InverterState* inv = Find(head.inverter);
      if (!inv || cfg_.faults.silent.contains(inv->spec.id)) return std::nullopt;
      // Only the two reads can go missing; switching and limit commands get through. The silent
      // check comes first, so a silent inverter draws no random number and does not shift the
      // sequence for the others.
      if ((head.code == 0xF2 || head.code == 0xF5) &&
          cfg_.faults.panels.Misses(inv->spec.id, random_))
        return std::nullopt;
      if (head.code == 0xF2) return Status(*inv, head, minuteOfDay);
      if (head.code == 0xF5) return FiveMinutes(*inv, head, minuteOfDay);
      if (head.code == 0xF1) {
        // The trailer can hold up to 255, so 150 is stored as 100. The echo below still carries
        // the byte as received.
        inv->limitPercent = std::min<int>(head.trailer, 100);
        inv->on = true;  // a new limit also starts a stopped inverter
      }
      if (head.code == 0xF3) inv->on = true;
      if (head.code == 0xF4) inv->on = false;
      return Answer{Finish(head.Bytes(), 9), {}};
    }
    case 0xF8: {  // connection test
      if (!ownModem || !trailerOk) return std::nullopt;
      FrameHead a = head;
      a.inverter = cfg_.faults.f8AnswerFf00 ? 0xFF00 : 0xFFFF;
      return Answer{Finish(a.Bytes(), 7), {}};
    }
    case 0xFA: {  // read modem ID: any modem field is a question to whoever listens
      if (!trailerOk) return std::nullopt;
      FrameHead a = head;
      a.modem = cfg_.modemId;
      return Answer{Finish(a.Bytes(), 7), {}};
    }
    case 0xF9: {  // write modem ID: the modem field is the new identity
      if (!trailerOk) return std::nullopt;
      // The old identity is not checked. From the next request on, the commands that test ownModem
      // must carry the new one.
      cfg_.modemId = head.modem;
      return Answer{Finish(head.Bytes(), 7), {}};
    }
    case 0xF7: {  // read inverter ID: the inverter on the bench is the first of the list
      if (!ownModem || !trailerOk || inverters_.isEmpty()) return std::nullopt;
      FrameHead a = head;
      a.inverter = inverters_.first().spec.id;
      return Answer{Finish(a.Bytes(), 9), {}};
    }
    case 0xE4: {  // unlock the next identity write
      if (!ownModem || (cfg_.unlockByte && head.trailer != *cfg_.unlockByte)) return std::nullopt;
      idWriteUnlocked_ = true;
      return Answer{Finish(head.Bytes(), 9), {}};
    }
    case 0xF6: {  // write inverter ID, only right after an unlock
      if (!ownModem || !trailerOk || !idWriteUnlocked_ || inverters_.isEmpty()) {
        return std::nullopt;
      }
      // One unlock pays for one accepted write; another F6 needs a new E4 first.
      idWriteUnlocked_ = false;
      // The faults are looked up by the current ID, so after this write the inverter takes on
      // those configured for its new ID and loses those of the old one.
      inverters_.first().spec.id = head.inverter;
      return Answer{Finish(head.Bytes(), 9), {}};
    }
    case 0xFE:  // power calibration: acknowledged by echo
      if (!ownModem) return std::nullopt;
      return Answer{Finish(head.Bytes(), 7), {}};
    default:
      return std::nullopt;
  }
}

// On serial media the padding is left out altogether. On the network a status answer is 3 prefix,
// 8 head, 9 extra and 9 data bytes, 29 in all.
QByteArray Device::Finish(QByteArray head, int extra, const QByteArray& data) const {
  if (!cfg_.network) return head + data;
  return kNetPrefix + head + ExtraBytes(extra) + data;
}

Answer Device::Status(const InverterState& inv, const FrameHead& head, double minuteOfDay) const {
  const int model = ModelOf(inv.spec.id);
  const int row = inv.spec.row;
  const Reading r =
      PanelReading(sun_, cfg_.faults.panels, inv.spec.id, inv.on, inv.limitPercent, minuteOfDay);
  const CodeInverter enc(tables_, model, row);

  // Voltage goes first because the current table is entered with the decoded voltage, not the
  // measured one. Encoding the current against r.acVoltage could pick a code that decodes to
  // another current.
  const int acVCode = enc.AcVoltageCode(ToFixed(r.acVoltage));
  const Fixed4 acV = tables_.AcVoltage(model, acVCode, row);
  const int dcICode = enc.DcCurrentCode(ToFixed(r.dcCurrent));
  const int dcVCode = enc.DcVoltageCode(ToFixed(r.dcVoltage));
  const int acICode = enc.AcCurrentCode(ToFixed(r.acCurrent), acV);
  const int tCode = enc.TemperatureCode(r.temperature);

  QByteArray data;
  PutLe16(data, dcICode);
  PutLe16(data, dcVCode);
  PutLe16(data, acICode);
  PutLe16(data, acVCode);
  data.append(char(tCode));

  FrameHead a = head;
  // The request's trailer is replaced by the calibration row, which tells the reader which table
  // row decodes the codes.
  a.trailer = RowByte(row, 0x5);
  const QString line = QStringLiteral("F2 %1 ROW=%2 DCI=%3 DCV=%4 ACI=%5 ACV=%6 TEMP=%7")
                           .arg(IdText(inv.spec.id))
                           .arg(row)
                           .arg(Shown(tables_.DcCurrent(model, dcICode, row)),
                                Shown(tables_.DcVoltage(model, dcVCode, row)),
                                Shown(tables_.AcCurrent(model, acICode, row, acV)), Shown(acV))
                           .arg(tables_.Temperature(tCode, row));
  return Answer{Finish(a.Bytes(), 9, data), line};
}

Answer Device::FiveMinutes(const InverterState& inv, const FrameHead& head,
                           double minuteOfDay) const {
  const int model = ModelOf(inv.spec.id);
  const int row = inv.spec.row;
  const CodeInverter enc(tables_, model, row);
  // Upper bound for a believable sample, in fixed point: a rated power of 500 would give 600,
  // stored as 6000000.
  const Fixed4 plausible = Fixed4(RatedPower(model) + 100) * 10000;

  QByteArray data;
  QStringList currents, voltages;
  Fixed4 powerSum = 0, energy = 0;
  int count = 0;
  // All five samples use the present on/off state and limit, since earlier settings are not kept.
  for (int n = 4; n >= 0; --n) {  // one sample per minute, oldest first
    const Reading r = PanelReading(sun_, cfg_.faults.panels, inv.spec.id, inv.on, inv.limitPercent,
                                   minuteOfDay - n);
    const int vCode = enc.AcVoltageCode(ToFixed(r.acVoltage));
    const Fixed4 v = tables_.AcVoltage(model, vCode, row);
    // The station sums the power corrected by the entry of code 1023; aim the current so that
    // this corrected power is the power the inverter delivers.
    constexpr Fixed4 kProbe = Fixed4(10000) * 10000;
    // A probe of 10000 W shows the correction as a factor: if 9500 W comes back, the ratio is
    // 0.95. A result of zero or less falls back to 1.0, which keeps the division below defined.
    const Fixed4 corrected = tables_.Power(model, 1023, row, v, kProbe);
    const double ratio = corrected > 0 ? double(corrected) / kProbe : 1.0;
    // For 190 W at 230 V and ratio 0.95 this asks for about 0.87 A; raw power is then 200 W, and
    // the correction brings it back to 190 W.
    const double amps = v > 0 ? r.power / (v / 10000.0) / ratio : 0.0;
    const int iCode = enc.AcCurrentCode(ToFixed(amps), v);
    const Fixed4 i = tables_.AcCurrent(model, iCode, row, v);
    PutLe16(data, iCode);
    PutLe16(data, vCode);
    currents << Shown(i);
    voltages << Shown(v);

    // The same sums the station makes, so tests can compare its totals with ours.
    const Fixed4 raw = static_cast<Fixed4>(std::nearbyint(double(i) * double(v) / 10000.0));
    // The check uses the sample's own code, the sum below the entry of code 1023. A rejected
    // sample is still sent and listed, but counts in neither the average nor the energy.
    if (tables_.Power(model, iCode, row, v, raw) < plausible) {
      ++count;
      const Fixed4 p = tables_.Power(model, 1023, row, v, raw);
      powerSum += p;
      // Watts over one minute become kWh by dividing by 60 times 1000. A 300 W sample is 3000000 /
      // 60000 = 50, shown as 0.0050. Rounding after each addition is part of the result, so
      // summing first could differ in the last digit.
      energy = static_cast<Fixed4>(std::nearbyint(energy + p / 60000.0));
    }
  }
  FrameHead a = head;
  a.trailer = RowByte(row, 0x8);
  const double avgPower = count > 0 ? powerSum / double(count) / 10000.0 : 0.0;
  const QString line = QStringLiteral("F5 %1 ROW=%2 ACI=%3 ACV=%4 POWER=%5 KWH=%6")
                           .arg(IdText(inv.spec.id))
                           .arg(row)
                           .arg(currents.join(','), voltages.join(','))
                           .arg(QString::number(avgPower, 'f', 4), Shown(energy));
  return Answer{Finish(a.Bytes(), 9, data), line};
}

}  // namespace zelsim
