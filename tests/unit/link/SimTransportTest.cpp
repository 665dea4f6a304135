// The link's own rules against the simulator's device logic in the same process: the
// connection test and a five-minute cycle with a silent inverter and one that answers with a
// wrong echo, driven tick by tick, so the time-outs pass in milliseconds.

#include "LinkFixture.h"
#include "SimTransport.h"

#include <QCoreApplication>
#include <QMap>

using namespace qzm;
using namespace qzm::test;

namespace {

class OnDeviceCore : public LinkFixture {
 protected:
  OnDeviceCore() {
    EXPECT_TRUE(WriteLinearCalibration(home.path()));
    shared.ModemPort = QStringLiteral("sim");
    shared.bAutoPatrol = false;
  }
  ~OnDeviceCore() override { link.DisConnect(); }

  // The small plant's modem and inverters, in place of the serial port from now on.
  SimTransport& plant(const zelsim::Faults& faults = {}) {
    auto next = std::make_unique<SimTransport>(
        home.path(), QList<std::uint16_t>{0x4A07, 0x2000, 0xD0FF}, faults);
    EXPECT_TRUE(next->Loaded());
    link.UseTransport(ProtoSerial, *next);
    sim = std::move(next);
    return *sim;
  }
  // Runs the events and drives `tick` until `done` holds or the rounds run out.
  bool drive(const std::function<bool()>& done, const std::function<void()>& tick) {
    for (int round = 0; round < 5000; ++round) {
      if (done()) return true;
      QCoreApplication::processEvents();
      tick();
    }
    return done();
  }
  bool connectLink() {
    link.ConnectAndTest();
    return drive([&] { return !link.Testing(); }, [&] { link.TestTick(); }) && link.Connected();
  }

  QTemporaryDir home;
  std::unique_ptr<SimTransport> sim;
};

TEST_F(OnDeviceCore, ConnectionTest) {
  const struct {
    const char* what;
    void (*fault)(zelsim::Faults&);
    bool connected;
    int sends;
  } cases[] = {
      {"healthy", [](zelsim::Faults&) {}, true, 1},
      {"FF 00 in the answer", [](zelsim::Faults& f) { f.f8AnswerFf00 = true; }, true, 1},
      {"silent: three time-outs", [](zelsim::Faults& f) { f.silentModem = true; }, false, 3},
      {"wrong echo: resent at once", [](zelsim::Faults& f) { f.wrongEchoModem = true; }, false, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zelsim::Faults faults;
    c.fault(faults);
    const SimTransport& modem = plant(faults);
    EXPECT_EQ(connectLink(), c.connected);
    EXPECT_EQ(modem.requests, QStringList(c.sends, TestRequest("12345678").Text()));
    EXPECT_EQ(link.Lifecycle().RetryPending(), !c.connected);
    link.DisConnect();
  }
}

// What reaches the records is what the device meant; a silent inverter and one that answers
// for another run into their two tries and end as faults, with nothing stored.
TEST_F(OnDeviceCore, FiveMinuteCycle) {
  zelsim::Faults faults;
  faults.silent = {0x2000};
  faults.wrongEcho = {0xD0FF};
  plant(faults);
  ASSERT_TRUE(connectLink());
  clock.set(QDateTime(QDate(2026, 6, 15), QTime(12, 5, 0)));
  link.FiveMinuteTick();
  ASSERT_TRUE(
      drive([&] { return station.calls.contains("SaveCycle"); }, [&] { link.ExecutorTick(); }));

  const QString f2 = StatusRequest("12345678", "4A07").Text(),
                f5 = ChartDataRequest("12345678", "4A07").Text();
  const QString silentF2 = StatusRequest("12345678", "2000").Text();
  const QString silentF5 = ChartDataRequest("12345678", "2000").Text();
  const QString wrongF2 = StatusRequest("12345678", "D0FF").Text();
  const QString wrongF5 = ChartDataRequest("12345678", "D0FF").Text();
  // A command that got nothing back at all has the modem itself asked (F8) before the next.
  const QString check = TestRequest("12345678").Text();
  EXPECT_EQ(sim->requests,
            (QStringList{TestRequest("12345678").Text(), f2, f5, silentF2, silentF2, check,
                         silentF5, silentF5, check, wrongF2, wrongF2, wrongF5, wrongF5}));

  const InverterSlot& good = shared.slot(1);
  ASSERT_EQ(sim->values.filter("F2 4A07").size(), 1);
  const QMap<QString, QString> meant = ValuesOf(sim->values.filter("F2 4A07").first());
  EXPECT_EQ(Shown(good.DcCurrent), meant["DCI"]);
  EXPECT_EQ(Shown(good.DcVoltage), meant["DCV"]);
  EXPECT_EQ(Shown(good.AcVoltage), meant["ACV"]);
  EXPECT_EQ(good.InverterStatus, StatusOn);
  for (int n : {2, 3}) {
    EXPECT_EQ(shared.slot(n).InverterStatus, StatusFault) << n;
    EXPECT_EQ(shared.slot(n).DcVoltage, 0) << n;
  }
  EXPECT_TRUE(link.Queues().AllEmpty());
}

}  // namespace
