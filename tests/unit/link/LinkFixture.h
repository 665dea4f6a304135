#pragma once
// A link with three inverters behind modem 12345678, linear calibration tables and a recording
// station; no transport is open, so sends go nowhere and the tests hand the answers to the
// request in flight themselves (InSlot).

#include "LinkTestSupport.h"
#include "core/Clock.h"
#include "core/SharedState.h"
#include "link/DeviceLink.h"
#include "link/FrameCodec.h"
#include "station/PlantModel.h"

#include <gtest/gtest.h>

namespace qzm::test {

inline const Calibration& LinearCalibration() {
  static QTemporaryDir dir;
  static Calibration cal;
  static const bool loaded = WriteLinearCalibration(dir.path()) && cal.LoadCalibration(dir.path());
  EXPECT_TRUE(loaded);
  return cal;
}

// Answer texts as the devices send them (network prefix left out).
inline QString Frame(const QByteArray& bytes) {
  return StrToHexStr(bytes);
}

// An answer text as the transports hand it to the request in flight.
inline Answer InSlot(const QString& text, bool network = false) {
  return Answer::Parse(HexTextToBytes(text), network);
}

inline QByteArray Head(int code, const QString& modem, const QString& inverter, int byte8) {
  return BuildRequest(code, modem, inverter, byte8).Frame();
}

// A command typed as hex text, as the debug panel's operator writes it.
inline Command Cmd(const QString& text) {
  return Command(HexTextToBytes(text));
}

inline QByteArray Le16(int v) {
  QByteArray b;
  b.append(static_cast<char>(v & 0xFF));
  b.append(static_cast<char>((v >> 8) & 0xFF));
  return b;
}

struct StatusCodes {
  int dcCurrent, dcVoltage, acCurrent, acVoltage, temperature;
};

inline QString StatusAnswer(const QString& inverter, int row, StatusCodes c, bool network = false,
                            const QString& modem = QStringLiteral("12345678")) {
  QByteArray b = Head(0xF2, modem, inverter, 0x65 + row * 0x10);
  if (network) b += QByteArray(9, '\x11');
  b += Le16(c.dcCurrent) + Le16(c.dcVoltage) + Le16(c.acCurrent) + Le16(c.acVoltage);
  b.append(static_cast<char>(c.temperature));
  return Frame(b);
}

// Five samples of (AC current code, AC voltage code).
inline QString ChartAnswer(const QString& inverter, int row, std::array<std::pair<int, int>, 5> s,
                           bool network = false) {
  QByteArray b = Head(0xF5, QStringLiteral("12345678"), inverter, 0x68 + row * 0x10);
  if (network) b += QByteArray(9, '\x22');
  for (const auto& [i, v] : s) b += Le16(i) + Le16(v);
  return Frame(b);
}

class LinkFixture : public ::testing::Test {
 protected:
  LinkFixture() {
    EnsureApp();
    SetUpSmallPlant(shared);
    shared.iProtocol = ProtoSerial;
    clock.set(QDateTime(QDate(2026, 6, 15), QTime(12, 3, 0)));
    shared.LastSaveDate = clock.today();
    shared.LastSaveHour = 12;
    shared.LastSaveMinute = 2;
    ListConnectFailures(link, station);
  }

  LinkContext& ctx() { return link.Context(); }
  LinkState& st() { return link.Context().st; }
  // The executor's request in flight, and its state.
  InFlight& flight() { return link.CommandFlight(); }
  const InFlight::State& fl() { return link.CommandFlight().state(); }
  // The last frame sent, as its hex text.
  QString sent() { return link.Io().Sent().Text(); }
  void connect() { st().phase = LinkPhase::Connected; }
  // Runs executor ticks until the link is idle or the limit is reached.
  void ticks(int n) {
    for (int i = 0; i < n; ++i) link.ExecutorTick();
  }

  SharedState shared;
  Clock clock;
  RecordingStation station;
  PlantModel plant{shared, clock, station.Ui(), station};
  DeviceLink link{shared, clock, LinearCalibration(), station.Ui(), plant};
};

}  // namespace qzm::test
