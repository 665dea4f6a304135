#pragma once
// The modem and its inverters: answers one request frame the way the devices do, keeping the
// inverters' on/off state and power limit. No I/O: the transports feed frames in and write
// the answers out.

#include "CodeTables.h"
#include "Frame.h"
#include "PanelFaults.h"
#include "SunCurve.h"

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

namespace zelsim {

struct InverterSpec {
  std::uint16_t id = 0;
  int row = 0;  // calibration row 0..9
};

struct Faults {
  bool silentModem = false;
  QSet<std::uint16_t> silent;     // never answer
  QSet<std::uint16_t> wrongEcho;  // answer head with one byte changed
  bool wrongEchoModem = false;    // the same for the modem's own answers (F6..FA, E4, FE)
  QSet<std::uint16_t> garbage;    // answer with random bytes
  bool f8AnswerFf00 = false;      // answer the connection test with FF 00 instead of FF FF
  PanelFaults panels;             // derated, shaded and intermittent inverters
};

// What the inverter measures at this minute, its panel's faults included.
Reading PanelReading(const SunCurve& sun, const PanelFaults& faults, std::uint16_t id, bool on,
                     int limitPercent, double minuteOfDay);

struct DeviceConfig {
  std::uint32_t modemId = 0x12345678;
  QList<InverterSpec> inverters;
  bool network = false;  // frames carry the 3-byte prefix; answers carry the nine extra bytes
  std::optional<std::uint8_t> unlockByte;  // E4 trailer the inverters require; any when unset
  Faults faults;
};

struct Answer {
  QByteArray bytes;    // ready to write, prefix included on network media
  QString valuesLine;  // for status and five-minute answers: what the codes decode to
};

class Device {
 public:
  Device(DeviceConfig config, const CodeTables& tables, SunCurve sun);

  // A received frame, exactly as it arrived (with the prefix on network media). No value means
  // nobody answers.
  std::optional<Answer> Handle(const QByteArray& frame, double minuteOfDay);

  struct InverterState {
    InverterSpec spec;
    bool on = true;
    int limitPercent = 100;
  };
  const QList<InverterState>& Inverters() const { return inverters_; }
  std::uint32_t ModemId() const { return cfg_.modemId; }

 private:
  InverterState* Find(std::uint16_t id);
  std::optional<Answer> Dispatch(const FrameHead& head, double minuteOfDay);
  Answer Status(const InverterState& inv, const FrameHead& head, double minuteOfDay) const;
  Answer FiveMinutes(const InverterState& inv, const FrameHead& head, double minuteOfDay) const;
  // Short answers on the network are padded to the length the station reads.
  QByteArray Finish(QByteArray head, int extra, const QByteArray& data = {}) const;

  DeviceConfig cfg_;
  const CodeTables& tables_;
  SunCurve sun_;
  QList<InverterState> inverters_;
  bool idWriteUnlocked_ = false;
  QRandomGenerator random_{0x5A5A};
};

}  // namespace zelsim
