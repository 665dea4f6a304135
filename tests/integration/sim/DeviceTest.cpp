// The simulator's device logic: what it answers to each command, that its raw codes decode
// through the station's look-ups to the values it meant, its state, and its faults.

#include "CalibrationFixture.h"
#include "CalibrationWriter.h"
#include "core/CodeInverter.h"
#include "core/Device.h"
#include "core/Frame.h"
#include "core/InstallationTables.h"
#include "core/SimOptions.h"
#include "core/WifiModule.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zelsim {
namespace {

// fromHex skips characters that are not hex digits, so the space that sets off the trailer byte in
// the request strings has no effect: "F2123456782000 65" gives 8 bytes.
QByteArray Bytes(const char* text) {
  return QByteArray::fromHex(QByteArray(text));
}
// Low byte first. The casts matter where char is signed: a byte of 0xFF would otherwise widen to
// -1 and spoil the whole OR. The caller makes sure that at + 1 is inside b.
int Le16(const QByteArray& b, int at) {
  return std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8);
}

// Times of day are passed as minutes since midnight, so noon is 720.
constexpr double kNoon = 12 * 60;

// Value of a named field ("DCI=1.2345") in a values-log line.
double Field(const QString& line, const QString& name) {
  // The '=' is part of the match, so a name that is only the beginning of a longer field name does
  // not match it.
  for (const QString& part : line.split(' ')) {
    if (part.startsWith(name + '=')) return part.mid(name.size() + 1).toDouble();
  }
  // ASSERT_ macros cannot be used in a function that returns a value, so a missing field is
  // recorded as a non-fatal failure and reads as 0.
  ADD_FAILURE() << "no " << name.toStdString() << " in " << line.toStdString();
  return 0;
}

// The look-up tables are loaded once for the suite and shared by its tests; each test makes its
// own Device, so switched-off inverters, limits and renames do not carry over from one test to the
// next.
class DeviceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = new test::CalibrationHome;
    tables_ = new CalibrationTables;
    QString error;
    // A failed ASSERT leaves this function at once, and the pointers not yet set stay null.
    ASSERT_TRUE(tables_->Load(home_->Path(), &error)) << error.toStdString();
    // And the tables every installation is built with.
    installationHome_ = new QTemporaryDir;
    ASSERT_TRUE(qzm::WriteCalibrationSet(installationHome_->path(), &error)) << error.toStdString();
    installation_ = new CalibrationTables;
    ASSERT_TRUE(installation_->Load(installationHome_->path(), &error)) << error.toStdString();
  }
  // Each set of tables goes before the folder it was loaded from. Deleting a null pointer does
  // nothing, so this also works after a set-up that stopped halfway.
  static void TearDownTestSuite() {
    delete installation_;
    delete installationHome_;
    delete tables_;
    delete home_;
  }

  static DeviceConfig Config(bool network = false) {
    DeviceConfig c;
    c.modemId = 0x12345678;
    // Each entry is an ID and a calibration row. The row must be one that CalibrationHome writes
    // files for: 0, 3 or 9.
    c.inverters = {{0x2000, 0}, {0x4A07, 3}};  // models 1 and 2
    c.network = network;
    return c;
  }
  // A default argument is evaluated at each call, so tables_ is read after SetUpTestSuite has
  // filled it, not while it is still null.
  static Device Make(const DeviceConfig& c, const CodeTables* tables = tables_) {
    return Device(c, *tables, SunCurve(230));
  }

  static test::CalibrationHome* home_;  // uneven steps
  static CalibrationTables* tables_;
  static QTemporaryDir* installationHome_;
  static CalibrationTables* installation_;
};

test::CalibrationHome* DeviceTest::home_ = nullptr;
CalibrationTables* DeviceTest::tables_ = nullptr;
QTemporaryDir* DeviceTest::installationHome_ = nullptr;
CalibrationTables* DeviceTest::installation_ = nullptr;

TEST_F(DeviceTest, AnswersEveryCommandWithItsHeadAndLength) {
  struct Case {
    const char* request;
    const char* head;  // expected first 8 answer bytes
    int serialLength;
    int networkLength;  // prefix included: what the station reads from a stream
  };
  // In the F2 and F5 answers the high half of the eighth byte is the calibration row plus 6: row 0
  // leaves 65 as it is, row 3 turns it into 95. The network lengths add 12 bytes to the serial
  // ones (3 of prefix, 9 extra, so 17 becomes 29), but only 10 for F8, F9, FA and FE (8 becomes
  // 18).
  const Case cases[] = {
      {"F1123456782000 32", "F1123456782000 32", 8, 20},
      {"F2123456782000 65", "F2123456782000 65", 17, 29},
      {"F2123456784A07 65", "F2123456784A07 95", 17, 29},  // calibration row 3
      {"F3123456782000 66", "F3123456782000 66", 8, 20},
      {"F4123456784A07 67", "F4123456784A07 67", 8, 20},
      {"F5123456782000 68", "F5123456782000 68", 28, 40},
      {"F5123456784A07 68", "F5123456784A07 98", 28, 40},
      {"E412345678FFFF 5A", "E412345678FFFF 5A", 8, 20},
      {"F712345678FFFF 6A", "F7123456782000 6A", 8, 20},  // the bench inverter's ID
      {"F812345678FFFF 6B", "F812345678FFFF 6B", 8, 18},
      {"F987654321FFFF 6C", "F987654321FFFF 6C", 8, 18},
      {"FAFFFFFFFFFFFF 6D", "FA12345678FFFF 6D", 8, 18},
      {"FE123456782000 00", "FE123456782000 00", 8, 18},
  };
  for (const Case& c : cases) {
    for (bool network : {false, true}) {
      SCOPED_TRACE(std::string(c.request) + (network ? " network" : " serial"));
      // A new device for each request, because F9 changes the modem ID and the cases after it
      // still use the old one.
      Device device = Make(Config(network));
      const QByteArray request = (network ? kNetPrefix : QByteArray()) + Bytes(c.request);
      const std::optional<Answer> a = device.Handle(request, kNoon);
      ASSERT_TRUE(a.has_value());
      ASSERT_EQ(a->bytes.size(), network ? c.networkLength : c.serialLength);
      const int at = network ? kNetPrefix.size() : 0;
      if (network) {
        EXPECT_EQ(a->bytes.left(at), kNetPrefix);
      }
      // Only the 8 head bytes are compared, past the prefix if there is one; as text, a mismatch
      // can be read in the failure message.
      EXPECT_EQ(CommandText(a->bytes.mid(at, 8)), CommandText(Bytes(c.head)));
    }
  }
}

TEST_F(DeviceTest, NetworkDataFollowsTheNineExtraBytes) {
  Device serial = Make(Config(false));
  Device network = Make(Config(true));
  const QByteArray request = Bytes("F2123456782000 65");
  const QByteArray s = serial.Handle(request, kNoon)->bytes;
  const QByteArray n = network.Handle(kNetPrefix + request, kNoon)->bytes;
  // On the network the data starts after 3 prefix bytes, 8 head bytes and 9 extra ones, at offset
  // 20; on the serial line it starts at 8. Both leave 9 bytes of the 29 and 17.
  EXPECT_EQ(n.mid(3 + 8 + 9), s.mid(8));
}

TEST_F(DeviceTest, StatusCodesDecodeToTheIntendedValuesWithinOneCode) {
  DeviceConfig config = Config();
  // Adds the highest row the fixture has files for, so all three of its rows are decoded.
  config.inverters << InverterSpec{0xD0FF, 9};  // model 6, rated 1200 W
  for (const CalibrationTables* tables : {tables_, installation_}) {
    for (double minute : {8 * 60.0, kNoon, 17 * 60 + 30.0}) {
      for (const InverterSpec& inv : config.inverters) {
        SCOPED_TRACE(QStringLiteral("%1 at minute %2 %3")
                         .arg(inv.id, 0, 16)
                         .arg(minute)
                         .arg(tables == installation_ ? "installation tables" : "uneven tables")
                         .toStdString());
        Device device = Make(config, tables);
        // The two zero bytes are a place for the inverter's ID, which goes in high byte first:
        // 0x4A07 becomes 4A 07. The codes in the answer are the other way round, low byte first.
        QByteArray request = Bytes("F212345678000065");
        request[5] = char(inv.id >> 8);
        request[6] = char(inv.id);
        const std::optional<Answer> a = device.Handle(request, minute);
        ASSERT_TRUE(a.has_value());
        const QByteArray& b = a->bytes;
        const int model = ModelOf(inv.id);
        // Undoes the plus 6 of the head: 0x95 gives 9 - 6 = 3. Row 9 arrives as 0xF5, which needs
        // the unsigned cast; as a negative char it would shift to -1.
        const int row = (std::uint8_t(b[7]) >> 4) - 6;
        // Fatal, because every look-up below uses this row.
        ASSERT_EQ(row, inv.row);
        const Reading want = SunCurve(230).At(inv.id, true, 100, minute);

        // Decode the way the station does, AC voltage first.
        const int dcI = Le16(b, 8), dcV = Le16(b, 10), acI = Le16(b, 12), acV = Le16(b, 14);
        // The current look-up takes the voltage as decoded from the code, not the intended one,
        // since the code is all the station receives.
        const Fixed4 volts = tables->AcVoltage(model, acV, row);
        // A code passes when neither neighbour decodes closer to the target; a tie passes too.
        // With look-ups that rise steadily this makes it the nearest code of all, however uneven
        // the steps. Fixed4 counts ten-thousandths, so a target of 1.25 is compared as 12500.
        auto expectNearest = [](auto lookUp, int code, double target, const char* what) {
          const Fixed4 t = std::llround(target * 10000);
          const Fixed4 err = std::llabs(lookUp(code) - t);
          // Code 0 has no lower neighbour.
          if (code > 0) {
            EXPECT_LE(err, std::llabs(lookUp(code - 1) - t)) << what;
          }
          EXPECT_LE(err, std::llabs(lookUp(code + 1) - t)) << what;
        };
        expectNearest([&](int c) { return tables->AcVoltage(model, c, row); }, acV, want.acVoltage,
                      "AC voltage");
        // The fixture's VAC entries end at code 1023 with 102.3, far below mains voltage, so this
        // case also covers look-ups past the last entry.
        EXPECT_GT(acV, 1024) << "mains voltage travels beyond the table";
        expectNearest([&](int c) { return tables->DcCurrent(model, c, row); }, dcI, want.dcCurrent,
                      "DC current");
        expectNearest([&](int c) { return tables->DcVoltage(model, c, row); }, dcV, want.dcVoltage,
                      "DC voltage");
        expectNearest([&](int c) { return tables->AcCurrent(model, c, row, volts); }, acI,
                      want.acCurrent, "AC current");
        // Temperatures are whole degrees, and in the fixture two codes share each one (90 and 91
        // both give 25), so one degree is the finest useful tolerance.
        EXPECT_LE(std::abs(tables->Temperature(std::uint8_t(b[16]), row) - want.temperature), 1);

        // The values log carries exactly what the station will decode.
        EXPECT_DOUBLE_EQ(Field(a->valuesLine, "ACV"), volts / 10000.0);
        EXPECT_DOUBLE_EQ(Field(a->valuesLine, "DCI"), tables->DcCurrent(model, dcI, row) / 10000.0);
        EXPECT_DOUBLE_EQ(Field(a->valuesLine, "ACI"),
                         tables->AcCurrent(model, acI, row, volts) / 10000.0);
      }
    }
  }
}

TEST_F(DeviceTest, FiveMinuteEnergyMatchesItsPower) {
  Device device = Make(Config());
  const std::optional<Answer> a = device.Handle(Bytes("F5123456784A0768"), kNoon);
  ASSERT_TRUE(a.has_value());
  const double power = Field(a->valuesLine, "POWER");
  const double want = SunCurve(230).At(0x4A07, true, 100, kNoon).power;
  EXPECT_NEAR(power, want, want * 0.02);  // the corrected power the station sums
  // Watts over five minutes as kWh: 300 W gives 300 * 5 / 60 / 1000 = 0.025. The tolerance of
  // 0.0002 kWh is equal to 2.4 W over that time.
  EXPECT_NEAR(Field(a->valuesLine, "KWH"), power * 5 / 60 / 1000, 0.0002);
}

// One device goes through all the steps, so their order matters: each command acts on the state
// the earlier ones left.
TEST_F(DeviceTest, OnOffAndPowerLimitShapeTheReadings) {
  Device device = Make(Config());
  auto status = [&device] { return device.Handle(Bytes("F2123456782000 65"), kNoon)->bytes; };
  auto power = [&device] {
    return Field(device.Handle(Bytes("F5123456782000 68"), kNoon)->valuesLine, "POWER");
  };
  const double full = power();
  // Without real output here, the later comparison with full could pass with nothing but zeros.
  ASSERT_GT(full, 100);

  ASSERT_TRUE(device.Handle(Bytes("F4123456782000 67"), kNoon));
  EXPECT_EQ(Le16(status(), 8), 0) << "an off inverter reports no DC current";
  EXPECT_EQ(Le16(status(), 10), 0) << "and no DC voltage";
  EXPECT_EQ(power(), 0);

  ASSERT_TRUE(device.Handle(Bytes("F3123456782000 66"), kNoon));
  EXPECT_GT(Le16(status(), 10), 0);
  EXPECT_NEAR(power(), full, 0.001);

  // The trailer byte of F1 is the limit itself in percent: 0x14 is 20. The expected power is a
  // share of the fixed 260, not of the output measured before: 52, give or take 2.6.
  ASSERT_TRUE(device.Handle(Bytes("F1123456782000 14"), kNoon));  // 20 %
  EXPECT_NEAR(power(), 260 * 0.2, 260 * 0.01);

  EXPECT_EQ(Le16(device.Handle(Bytes("F2123456782000 65"), 3 * 60)->bytes, 10), 0)
      << "no DC voltage at night";
}

TEST_F(DeviceTest, PanelFaultsShapeThePowerAndTheAnswers) {
  DeviceConfig config = Config();
  QString error;
  // Derate is given as ID:percent that remains, shade as ID:from-to in clock time.
  ASSERT_TRUE(config.faults.panels.AddDerate("4A07:70", &error));
  ASSERT_TRUE(config.faults.panels.AddShade("2000:11:00-13:00", &error));
  Device device = Make(config);
  const auto power = [&device](const char* request, double minute) {
    const std::optional<Answer> a = device.Handle(Bytes(request), minute);
    // No answer becomes -1, which fails the comparison below instead of reading an empty optional.
    return a ? Field(a->valuesLine, "POWER") : -1.0;
  };
  // The unshaded times lie ten minutes outside the 11:00-13:00 window on either side, and the
  // derated inverter is read at two times to show that its share does not depend on the hour.
  const struct {
    const char* name;
    const char* request;
    double minute;
    double share;  // of the fault-free power
  } cases[] = {
      {"derated", "F5123456784A0768", kNoon, 0.7},
      {"derated in the morning too", "F5123456784A0768", 9 * 60, 0.7},
      {"shaded", "F5123456782000 68", kNoon, PanelFaults::kShadedShare},
      {"after the shade", "F5123456782000 68", 13 * 60 + 10, 1.0},
      {"before the shade", "F5123456782000 68", 10 * 60 + 50, 1.0},
  };
  for (const auto& c : cases) {
    // Characters 10 to 13 of the request text are the inverter ID, after two for the command and
    // eight for the modem ID.
    const std::uint16_t id = QByteArray(c.request).mid(10, 4).toUShort(nullptr, 16);
    const double want = SunCurve(230).At(id, true, 100, c.minute).power * c.share;
    // Three percent, but at least 1 W: at 20 W three percent would be only 0.6 W.
    EXPECT_NEAR(power(c.request, c.minute), want, std::max(1.0, want * 0.03)) << c.name;
  }

  // An intermittent inverter misses about its share of the reads, and only its own.
  DeviceConfig flaky = Config();
  ASSERT_TRUE(flaky.faults.panels.AddIntermittent("2000:30", &error));
  Device device2 = Make(flaky);
  int missed = 0, otherMissed = 0;
  for (int i = 0; i < 400; ++i) {
    missed += !device2.Handle(Bytes("F5123456782000 68"), kNoon).has_value();
    otherMissed += !device2.Handle(Bytes("F5123456784A0768"), kNoon).has_value();
  }
  // 30 % of 400 reads is 120. For independent misses the standard deviation is about 9, so a
  // margin of 40 leaves chance failures very unlikely.
  EXPECT_NEAR(missed, 120, 40);
  EXPECT_EQ(otherMissed, 0);
}

TEST_F(DeviceTest, FaultsAndWrongAddressesSilenceOrSpoilAnswers) {
  struct Case {
    const char* name;
    std::function<void(DeviceConfig&)> setUp;
    const char* request;
    // The order of these values is also the index into wanted below.
    enum { Silent, Echo, OneByteWrong, Garbage } expect;
  };
  const Case cases[] = {
      {"silent inverter", [](DeviceConfig& c) { c.faults.silent = {0x2000}; }, "F2123456782000 65",
       Case::Silent},
      {"other inverter still answers", [](DeviceConfig& c) { c.faults.silent = {0x2000}; },
       "F3123456784A07 66", Case::Echo},
      {"silent modem", [](DeviceConfig& c) { c.faults.silentModem = true; }, "F812345678FFFF 6B",
       Case::Silent},
      {"other modem", [](DeviceConfig&) {}, "F3111111112000 66", Case::Silent},
      {"unknown inverter", [](DeviceConfig&) {}, "F3123456781111 66", Case::Silent},
      {"wrong trailer", [](DeviceConfig&) {}, "F3123456782000 65", Case::Silent},
      {"identity write without unlock", [](DeviceConfig&) {}, "F6123456783000 69", Case::Silent},
      {"wrong unlock byte", [](DeviceConfig& c) { c.unlockByte = 0x5A; }, "E412345678FFFF 11",
       Case::Silent},
      {"right unlock byte", [](DeviceConfig& c) { c.unlockByte = 0x5A; }, "E412345678FFFF 5A",
       Case::Echo},
      {"wrong echo", [](DeviceConfig& c) { c.faults.wrongEcho = {0x2000}; }, "F4123456782000 67",
       Case::OneByteWrong},
      {"wrong modem echo", [](DeviceConfig& c) { c.faults.wrongEchoModem = true; },
       "F812345678FFFF 6B", Case::OneByteWrong},
      {"garbage", [](DeviceConfig& c) { c.faults.garbage = {0x2000}; }, "F4123456782000 67",
       Case::Garbage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceConfig config = Config();
    // The fault is set before the device is made, since the device gets its configuration on
    // construction.
    c.setUp(config);
    Device device = Make(config);
    const QByteArray request = Bytes(c.request);
    const std::optional<Answer> a = device.Handle(request, kNoon);
    if (c.expect == Case::Silent) {
      EXPECT_FALSE(a.has_value());
      continue;
    }
    ASSERT_TRUE(a.has_value());
    // Fatal, because the loop below indexes 8 bytes.
    ASSERT_EQ(a->bytes.size(), 8);
    int differing = 0;
    for (int i = 0; i < 8; ++i) differing += a->bytes[i] != request[i];
    // Indexed by the enum: Echo must differ in 0 bytes, OneByteWrong in exactly 1. The entries for
    // Silent and Garbage only hold their places, as both are handled elsewhere.
    const int wanted[] = {0, 0, 1, -1};
    if (c.expect == Case::Garbage) {
      // More than one wrong byte sets garbage apart from a wrong echo.
      EXPECT_GT(differing, 1);
    } else {
      EXPECT_EQ(differing, wanted[c.expect]);
    }
  }
}

TEST_F(DeviceTest, IdentityWriteRenamesTheBenchInverterOnceUnlocked) {
  Device device = Make(Config());
  ASSERT_TRUE(device.Handle(Bytes("E412345678FFFF 5A"), kNoon));
  // F6 carries the new ID where other commands carry the address. The first configured inverter
  // takes it: 2000 becomes 3001, and the old ID then gets no answer.
  ASSERT_TRUE(device.Handle(Bytes("F6123456783001 69"), kNoon));
  EXPECT_TRUE(device.Handle(Bytes("F2123456783001 65"), kNoon));
  EXPECT_FALSE(device.Handle(Bytes("F2123456782000 65"), kNoon));
  EXPECT_FALSE(device.Handle(Bytes("F6123456783002 69"), kNoon)) << "one write per unlock";

  // F9 likewise carries the new modem ID, and needs no unlock before it.
  ASSERT_TRUE(device.Handle(Bytes("F987654321FFFF 6C"), kNoon));
  EXPECT_FALSE(device.Handle(Bytes("F812345678FFFF 6B"), kNoon)) << "old modem ID is gone";
  EXPECT_TRUE(device.Handle(Bytes("F887654321FFFF 6B"), kNoon));
}

TEST(FrameAssemblerTest, CutsAStreamIntoFramesAcrossChunks) {
  FrameAssembler a(8);
  EXPECT_TRUE(a.Feed(Bytes("F2123456")).isEmpty());
  // The first four bytes here complete the frame begun by the previous chunk, the next eight make
  // a second one, and the lone F3 stays pending until it is taken.
  const QList<QByteArray> frames = a.Feed(Bytes("782000 65 F8123456 78FFFF 6B F3"));
  ASSERT_EQ(frames.size(), 2);
  EXPECT_EQ(CommandText(frames[0]), "F2 12 34 56 78 20 00 65");
  EXPECT_EQ(CommandText(frames[1]), "F8 12 34 56 78 FF FF 6B");
  EXPECT_EQ(a.TakePending(), Bytes("F3"));
  EXPECT_FALSE(a.HasPending());
}

TEST(SimOptionsTest, ReadsTheContractOptions) {
  QString error;
  // An inverter without a row gets row 0. A repeated --shade adds a window and does not replace
  // the first. In a shade value only the first colon ends the ID; the others belong to the times.
  const std::optional<SimOptions> o = ParseSimOptions({"--modem-id",     "1234ABCD",
                                                       "--inverters",    "2000:0,4A07:3,D0FF",
                                                       "--transport",    "udp",
                                                       "--listen-port",  "9982",
                                                       "--reply-port",   "9983",
                                                       "--sun-time",     "13:30",
                                                       "--silent",       "4A07",
                                                       "--garbage",      "D0FF",
                                                       "--split-first",  "2",
                                                       "--delay-ms",     "50",
                                                       "--derate",       "2000:70",
                                                       "--shade",        "4A07:07:00-09:30",
                                                       "--shade",        "4A07:17:00-18:00",
                                                       "--intermittent", "D0FF:25"},
                                                      &error);
  ASSERT_TRUE(o.has_value()) << error.toStdString();
  EXPECT_EQ(o->device.modemId, 0x1234ABCDu);
  ASSERT_EQ(o->device.inverters.size(), 3);
  EXPECT_EQ(o->device.inverters[1].id, 0x4A07);
  EXPECT_EQ(o->device.inverters[1].row, 3);
  EXPECT_EQ(o->device.inverters[2].row, 0);
  // No option sets this directly; it follows from the udp transport.
  EXPECT_TRUE(o->device.network);
  EXPECT_EQ(o->transport, TransportKind::Udp);
  EXPECT_EQ(o->listenPort, 9982);
  EXPECT_EQ(o->replyPort, 9983);
  EXPECT_EQ(o->sunTime, QTime(13, 30));
  EXPECT_TRUE(o->device.faults.silent.contains(0x4A07));
  EXPECT_TRUE(o->device.faults.garbage.contains(0xD0FF));
  EXPECT_EQ(o->splitFirst, 2);
  EXPECT_EQ(o->delayMs, 50);
  const PanelFaults& panels = o->device.faults.panels;
  EXPECT_EQ(panels.derate.value(0x2000), 70);
  ASSERT_EQ(panels.shade.value(0x4A07).size(), 2);
  EXPECT_EQ(panels.shade.value(0x4A07)[0].fromMinute, 7 * 60);
  EXPECT_EQ(panels.shade.value(0x4A07)[0].toMinute, 9 * 60 + 30);
  EXPECT_EQ(panels.intermittent.value(0xD0FF), 25);
}

TEST(SimOptionsTest, RefusesBadValues) {
  // Row 10 is refused because the row travels as row plus 6 in half a byte: 9 gives 15, the
  // largest that fits. The other entries include IDs of the wrong length, a percentage over 100 or
  // left out, a shade that ends before it starts, and times without minutes.
  const QStringList bad[] = {
      {"--modem-id", "12345"},         {"--inverters", "2000:10"}, {"--inverters", "20000"},
      {"--transport", "tcp"},          {"--transport", "udp"},  // no listen port
      {"--transport", "tcp-client"},                            // no connect port
      {"--sun-time", "25:00"},         {"--delay-ms", "-1"},       {"stray"},
      {"--derate", "2000:101"},        {"--derate", "2000"},       {"--intermittent", "20:5"},
      {"--shade", "2000:12:00-11:00"}, {"--shade", "2000:9-10"},
  };
  for (const QStringList& args : bad) {
    // Declared inside the loop so that a message from an earlier case cannot pass for this one's.
    QString error;
    EXPECT_FALSE(ParseSimOptions(args, &error).has_value()) << args.join(' ').toStdString();
    EXPECT_FALSE(error.isEmpty());
  }
}

}  // namespace
}  // namespace zelsim

namespace zelsim {
namespace {

TEST(WifiModuleTest, AnswersTheDiscoveryAndTheNetworkSettingInCommandMode) {
  WifiModule m("127.0.0.1", "TCP,Server,9982");
  // The exchanges run in order on one module, as its mode carries over. An empty list means no
  // answer: AT+NETP is ignored before +ok and again after AT+Q, while an unknown command in
  // command mode does get an error reply.
  const std::pair<QByteArray, QList<QByteArray>> exchange[] = {
      {"HF-A11ASSISTHREAD", {"127.0.0.1,ACCF23A11000,HF-A11"}},
      {"AT+NETP\r", {}},  // not in command mode yet
      {"+ok", {"+ok"}},
      {"AT+W", {"+ok\r\n\r\n"}},
      {"AT+NETP\r", {"+ok=TCP,Server,9982\r\n\r\n"}},
      {"AT+WHAT\r", {"+ERR=-2\r\n\r\n"}},
      {"AT+Q\r", {"+ok\r\n\r\n"}},
      {"AT+NETP\r", {}},
      {"something else", {}},
  };
  for (const auto& [in, out] : exchange) EXPECT_EQ(m.Answer(in), out) << in.toStdString();
}

}  // namespace
}  // namespace zelsim
