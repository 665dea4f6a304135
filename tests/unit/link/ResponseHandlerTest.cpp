#include "LinkFixture.h"
#include "station/PlantModel.h"

#include <random>

using namespace qzm;
using namespace qzm::test;

namespace {

// Shortcuts that feed the handler directly, without the executor. The texts f2 and f5 are the
// status and chart reads of 4A07, the inverter in slot 1, and fa is the modem ID read.
class Responses : public LinkFixture {
 protected:
  Responses() { st().queueInProgress = QueueId::Poll; }  // answers to the poll's reads
  // Networked() is asked at each call, so a test can switch the protocol between two answers.
  bool parse(const Command& command, const QString& answer) {
    return link.Responses().ParseAnswer(command, InSlot(answer, ctx().Networked()));
  }
  bool parse(const QString& command, const QString& answer) { return parse(Cmd(command), answer); }
  // Applies the outcome of a command that got no usable answer, without waiting for any timeout.
  void fail(const Command& command) { link.Responses().ApplyCommandFailure(command); }
  void fail(const QString& command) { fail(Cmd(command)); }
  const QString f2 = StatusRequest("12345678", "4A07").Text();
  const QString f5 = ChartDataRequest("12345678", "4A07").Text();
  const QString fa = GetModemIdRequest().Text();
};

// The network form has nine more bytes between the head and the values. Both forms must give the
// same numbers, which shows that those bytes are skipped and not read as codes.
TEST_F(Responses, StatusAnswerDecodesOnSerialAndNetwork) {
  for (bool network : {false, true}) {
    shared.iProtocol = network ? ProtoUdp : ProtoSerial;
    shared.slot(1).InverterStatus = StatusFault;
    // The line a request leaves open in the group log; the handler must replace it with the
    // result, not add a second line.
    station.group = {{"12345678/4A07...?", LogColour::Green}};
    // 0x0210 = 528: 5.28 A DC; 300 -> 30 V DC; 100 -> 1 A AC; 920 -> 230 V AC; 65 -> 25 C.
    ASSERT_TRUE(parse(f2, StatusAnswer("4A07", 4, {0x0210, 300, 100, 920, 65}, network)));
    const InverterSlot& s = shared.slot(1);
    // Values are held times 10000, so 5.28 A is 52800 and 230 V is 2300000.
    EXPECT_EQ(s.DcCurrent, 52800);
    EXPECT_EQ(s.DcVoltage, 300000);
    EXPECT_EQ(s.AcCurrent, 10000);
    EXPECT_EQ(s.AcVoltage, 2300000);
    EXPECT_EQ(s.AcCurrentCode, 100);
    EXPECT_EQ(s.Temperature, 25);
    // The row comes from byte 8 of the answer: 0x65 + 4 * 0x10 = 0xA5 is row 4.
    EXPECT_EQ(s.InverterCalRow, 4);
    EXPECT_EQ(s.InverterStatus, StatusOn);
    EXPECT_EQ(station.groupTexts(), QStringList{"12345678/4A07...Successed!"});
  }
}

// One implausible side clears all four electrical values. In the first case DC is 5 A at 30 V, a
// believable 150 W, and is still zeroed because the AC power is not. Temperature code 70 gives 30
// degrees and is kept, as is the row.
TEST_F(Responses, ImplausibleStatusKeepsTemperatureAndRow) {
  const struct {
    const char* what;
    StatusCodes codes;
  } cases[] = {
      // 2 A x 230 V = 460 W, more than 100 W above the 260 W rating of model 2.
      {"AC above the rating", {500, 300, 200, 920, 70}},
      // Codes beyond the tables: 25912.6 A at 25912.6 V.
      {"DC codes 0xFFFF", {0xFFFF, 0xFFFF, 100, 920, 70}},
      // 25912.6 A x 25912.6 V: far beyond, without a wrapped product.
      {"AC codes 0xFFFF", {500, 300, 0xFFFF, 0xFFFF, 70}},
  };
  for (const auto& c : cases) {
    shared.slot(1).InverterStatus = StatusOn;
    ASSERT_TRUE(parse(f2, StatusAnswer("4A07", 2, c.codes))) << c.what;
    const InverterSlot& s = shared.slot(1);
    EXPECT_EQ(s.DcCurrent, 0) << c.what;
    EXPECT_EQ(s.DcVoltage, 0) << c.what;
    EXPECT_EQ(s.AcCurrent, 0) << c.what;
    EXPECT_EQ(s.AcVoltage, 0) << c.what;
    EXPECT_EQ(s.Temperature, 30) << c.what;
    EXPECT_EQ(s.InverterCalRow, 2) << c.what;
    EXPECT_EQ(s.InverterStatus, StatusOff) << c.what;  // both DC values are now absent
  }
}

// Calibration values large enough that the product of current and voltage overflows 64 bits
// are still a misreading, not a negative (plausible) power.
TEST(ResponsesOverflow, HugeCalibrationValuesAreAMisreading) {
  EnsureApp();
  QTemporaryDir home;
  QByteArray content = LinearCalibrationFile();
  content.replace("AACB300=3.0000\n", "AACB300=429496.7296\n");
  content.replace("VAC700=175.0000\n", "VAC700=429496.7296\n");
  for (int model = 1; model <= 6; ++model) {
    const QString path = QDir(home.path()).filePath(CalibrationFileName(model, 0));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  Calibration cal;
  ASSERT_TRUE(cal.LoadCalibration(home.path()));
  SharedState shared;
  SetUpSmallPlant(shared);
  Clock clock;
  RecordingStation station;
  PlantModel plant(shared, clock, station.Ui(), station);
  DeviceLink link(shared, clock, cal, station.Ui(), plant);
  link.Context().st.queueInProgress = QueueId::Poll;
  ASSERT_TRUE(
      link.Responses().ParseAnswer(StatusRequest("12345678", "4A07"),
                                   InSlot(StatusAnswer("4A07", 0, {500, 300, 300, 700, 70}))));
  EXPECT_EQ(shared.slot(1).AcCurrent, 0);
  EXPECT_EQ(shared.slot(1).AcVoltage, 0);
}

// An inverter that is off turns on only when both DC values are present, and one that is on turns
// off only when both are absent. A single missing value therefore changes neither state. A faulty
// inverter follows the rule for one that is on: 0.5 V alone is enough to bring it back.
TEST_F(Responses, OnOffHysteresis) {
  const struct {
    InverterState before;
    int dcCurrent, dcVoltage;
    InverterState after;
  } cases[] = {
      {StatusOff, 100, 0, StatusOff},  {StatusOff, 0, 100, StatusOff},
      {StatusOff, 100, 100, StatusOn}, {StatusOn, 0, 100, StatusOn},
      {StatusOn, 100, 0, StatusOn},    {StatusOn, 0, 0, StatusOff},
      {StatusFault, 0, 0, StatusOff},  {StatusFault, 0, 5, StatusOn},
  };
  for (const auto& c : cases) {
    shared.slot(1).InverterStatus = c.before;
    ASSERT_TRUE(parse(f2, StatusAnswer("4A07", 0, {c.dcCurrent, c.dcVoltage, 0, 920, 60})));
    EXPECT_EQ(shared.slot(1).InverterStatus, c.after)
        << c.before << " " << c.dcCurrent << " " << c.dcVoltage;
  }
}

TEST_F(Responses, AnswersThatDoNotBelongAreRejected) {
  // Accepted as it stands for f2; the cases below spoil the length, the row byte, the inverter or
  // the command it is paired with. Cutting three characters removes one byte, a blank and two
  // digits. The row byte 0x66 fits no row, as these are 0x65 plus a multiple of 0x10.
  const QString good = StatusAnswer("4A07", 0, {100, 100, 100, 920, 60});
  const struct {
    const char* what;
    QString command, answer;
  } cases[] = {
      {"modem of the command is not the configured one", StatusRequest("87654321", "4A07").Text(),
       good},
      {"one byte short", f2, good.left(good.size() - 3)},
      {"one byte long", f2, good + " 00"},
      {"unlisted calibration byte", f2,
       Frame(HexTextToBytes(good).replace(7, 1, QByteArray(1, '\x66')))},
      {"chart data of the wrong length", f5, good},
      {"status answer of another inverter", f2, StatusAnswer("2000", 0, {100, 100, 100, 920, 60})},
      {"chart data of another inverter", f5,
       ChartAnswer("2000", 0, {{{100, 920}, {100, 920}, {100, 920}, {100, 920}, {100, 920}}})},
      {"switch-on echo differs", "F3 12 34 56 78 4A 07 66", "F3 12 34 56 78 4A 07 67"},
      {"connection test is not a queued command", TestRequest("12345678").Text(),
       "F8 12 34 56 78 FF FF 6B"},
  };
  for (const auto& c : cases) {
    station.calls.clear();
    // A fresh slot starts as StatusOn with empty values, so any trace of the rejected answer
    // shows. The ID has to be put back, or the answer would be refused for naming an unknown
    // inverter instead of for the reason under test.
    shared.slot(1) = InverterSlot();
    shared.slot(1).InverterID = "4A07";
    EXPECT_FALSE(parse(c.command, c.answer)) << c.what;
    EXPECT_EQ(shared.slot(1).DcCurrent, 0) << c.what;
    EXPECT_EQ(shared.slot(1).InverterStatus, StatusOn) << c.what;
    EXPECT_TRUE(shared.slot(1).PowerFiveStr.isEmpty()) << c.what;
  }
  // A rejected answer does not refresh the fault list; a code nobody handles does.
  station.calls.clear();
  parse(f2, good + " 00");
  EXPECT_FALSE(station.calls.contains("SetListFault"));
  parse(TestRequest("12345678"), "F8 12 34 56 78 FF FF 6B");
  EXPECT_TRUE(station.calls.contains("SetListFault"));
}

TEST_F(Responses, ChartDataEnergyAndTotals) {
  // Totals start above zero to show that the energy is added and does not replace them.
  shared.slot(1).KwhDay = 1.5;
  shared.PlantKwhDay = 2;
  shared.PlantKwhAll = 100;
  // 1 A at 230 V: 230 W corrected by 98 % to 225.4 W; each minute adds 225.4/60000 kWh,
  // accumulated in units of 0.0001 kWh with rounding per sample: 38, 76, 114, 152, 190.
  ASSERT_TRUE(parse(
      f5, ChartAnswer("4A07", 3, {{{100, 920}, {100, 920}, {100, 920}, {100, 920}, {100, 920}}})));
  const InverterSlot& s = shared.slot(1);
  EXPECT_DOUBLE_EQ(s.PowerFive, 225.4);
  // 190 units of 0.0001 kWh. Rounding only once at the end would give 188 units, or 0.0188, so
  // this value pins the rounding after each sample.
  EXPECT_DOUBLE_EQ(s.KwhFive, 0.019);
  EXPECT_DOUBLE_EQ(s.KwhDay, 1.519);
  EXPECT_DOUBLE_EQ(shared.PlantKwhDay, 2.019);
  EXPECT_DOUBLE_EQ(shared.PlantKwhAll, 100.019);
  EXPECT_EQ(s.InverterCalRow, 3);
  // Five samples of four bytes, two hex digits each, without blanks.
  EXPECT_EQ(s.PowerFiveStr.size(), 40);
  // The codes are kept as sent, low byte first: 100 is 0x0064 and reads 6400, 920 is 0x0398 and
  // reads 9803.
  EXPECT_TRUE(s.PowerFiveStr.startsWith("64009803"));
}

// Decoded values round exact halves to even: 0.1 A at 30 V is 3 W, and each minute adds
// 3/60000 kWh = half a unit of 0.0001 kWh, which rounds to 0 every time.
TEST_F(Responses, ChartDataRoundsTiesToEven) {
  ASSERT_TRUE(
      parse(f5, ChartAnswer("4A07", 0, {{{10, 120}, {10, 120}, {10, 120}, {10, 120}, {10, 120}}})));
  EXPECT_DOUBLE_EQ(shared.slot(1).PowerFive, 3.0);
  // Rounding halves up would add one unit per sample and give 0.0005 here.
  EXPECT_DOUBLE_EQ(shared.slot(1).KwhFive, 0.0);
}

// Both answers are well formed and accepted; they just contribute no power and no energy. Chart
// data also leaves the inverter's state alone, so an inverter that is off is not switched on by
// believable samples.
TEST_F(Responses, ChartDataThatAddsNothing) {
  const struct {
    const char* what;
    InverterState status;
    std::array<std::pair<int, int>, 5> samples;
    double powerFive;
  } cases[] = {
      // 5 A at 230 V is 1150 W, far above the rating: no sample counts.
      {"all implausible",
       StatusOn,
       {{{500, 920}, {500, 920}, {500, 920}, {500, 920}, {500, 920}}},
       0},
      {"inverter is off",
       StatusOff,
       {{{100, 920}, {100, 920}, {100, 920}, {100, 920}, {100, 920}}},
       0},
  };
  for (const auto& c : cases) {
    shared.slot(1).InverterStatus = c.status;
    shared.slot(1).KwhDay = 1;
    shared.PlantKwhYear = 7;
    ASSERT_TRUE(parse(f5, ChartAnswer("4A07", 0, c.samples))) << c.what;
    EXPECT_EQ(shared.slot(1).PowerFive, c.powerFive) << c.what;
    EXPECT_EQ(shared.slot(1).KwhFive, 0) << c.what;
    EXPECT_EQ(shared.slot(1).KwhDay, 1) << c.what;
    EXPECT_EQ(shared.PlantKwhYear, 7) << c.what;
    EXPECT_EQ(shared.slot(1).InverterStatus, c.status) << c.what;
  }
}

TEST_F(Responses, EndOfCycleRecordingAfterTheLastInverterOnly) {
  const auto samples = std::array<std::pair<int, int>, 5>{
      {{100, 920}, {100, 920}, {100, 920}, {100, 920}, {100, 920}}};
  ASSERT_TRUE(parse(ChartDataRequest("12345678", "2000"), ChartAnswer("2000", 0, samples)));
  EXPECT_FALSE(station.calls.contains("SaveCycle"));

  station.calls.clear();
  ASSERT_TRUE(parse(ChartDataRequest("12345678", "D0FF"), ChartAnswer("D0FF", 0, samples)));
  QStringList order;
  for (const QString& c : station.calls)
    if (c != "GetDetailListSelectionInfo" && c != "SetListFault") order << c;
  EXPECT_EQ(order,
            (QStringList{"RefreshSingle 3", "ShowPlantSummary", "AddDayChartNode",
                         "UpdateMonthChart", "SaveCycle", "SaveMStatus", "ShowPlantSummary"}));

  // A failed chart read of the last inverter ends the cycle as well.
  station.calls.clear();
  fail(ChartDataRequest("12345678", "D0FF"));
  EXPECT_TRUE(station.calls.contains("SaveCycle"));
}

// The cases build on each other: F4 turns the inverter off, F3 turns it on again, and F1 must
// leave it on while it stores the limit from its last byte, 5F hex or 95 percent.
TEST_F(Responses, ShortAnswersEchoTheCommand) {
  const struct {
    QString command;
    InverterState status;
    int powerTrack;
  } cases[] = {
      {"F4 12 34 56 78 4A 07 67", StatusOff, 100},
      {"F3 12 34 56 78 4A 07 66", StatusOn, 100},
      {"F1 12 34 56 78 4A 07 5F", StatusOn, 95},
  };
  for (bool network : {false, true}) {
    shared.iProtocol = network ? ProtoTcpClient : ProtoSerial;
    for (const auto& c : cases) {
      // Restores the limit, which the F1 case of the first round has set to 95.
      shared.slot(1).PowerTrack = 100;
      const QString answer = network ? c.command + " 00 00" : c.command;  // extra bytes cut off
      ASSERT_TRUE(parse(c.command, answer)) << c.command;
      EXPECT_EQ(shared.slot(1).InverterStatus, c.status) << c.command;
      EXPECT_EQ(shared.slot(1).PowerTrack, c.powerTrack) << c.command;
      EXPECT_EQ(station.status.back().colour, LogColour::Green);
    }
  }
  // An unlock answer after the write stopped waiting is said to have written nothing.
  ASSERT_TRUE(parse(UnlockRequest("12345678", 0xA5), "E4 12 34 56 78 FF FF A5"));
  EXPECT_FALSE(st().passWriteID);
  EXPECT_TRUE(station.controlInfo.endsWith("编码未写入")) << station.controlInfo;
  // The same answer now sets passWriteID, the flag PermissionLook waits for. Without
  // awaitingPermission the answer is accepted but grants nothing.
  st().awaitingPermission = true;
  ASSERT_TRUE(parse(UnlockRequest("12345678", 0xA5), "E4 12 34 56 78 FF FF A5"));
  EXPECT_TRUE(st().passWriteID);
}

// The identity reads report what the device answered, whatever ID the station has configured.
TEST_F(Responses, IdentityReadsTakeTheIdsFromTheAnswer) {
  // Differs from every ID in the answers below, so an ID that appears later can only have come
  // from an answer.
  shared.ModemID = "1234ABCD";
  // An echo of the request, or a blank ID, names no modem: the ID stays.
  EXPECT_FALSE(parse(fa, fa));
  EXPECT_FALSE(parse(fa, "FA 00 00 00 00 FF FF 6D"));
  EXPECT_EQ(shared.ModemID, "1234ABCD");
  ASSERT_TRUE(parse(fa, "FA 87 65 43 21 FF FF 6D"));
  EXPECT_EQ(shared.ModemID, "87654321");
  EXPECT_EQ(station.modemIdFields, "87654321");
  EXPECT_TRUE(station.controlInfo.endsWith("87654321"));
  EXPECT_FALSE(parse(fa, "F2 87 65 43 21 FF FF"));  // not an identity answer

  ASSERT_TRUE(parse("F7 87 65 43 21 FF FF 6A", "F7 87 65 43 21 4A 07 6A"));
  EXPECT_EQ(station.controlInverterId, "4A07");
  // Cut off inside the answer. The refusal also empties the field, so the ID read just before does
  // not stay on show as if it were the result of this read.
  EXPECT_FALSE(parse("F7 87 65 43 21 FF FF 6A", "F7 87 65 43 21 4A"));
  EXPECT_EQ(station.controlInverterId, "");

  // The command names a modem other than the configured one, which gets a status answer rejected.
  // The modem ID write is exempt, since its frame carries the new ID.
  ASSERT_TRUE(parse("F9 11 22 33 44 FF FF 6C", "F9 11 22 33 44 FF FF 6C"));
  EXPECT_TRUE(station.controlInfo.endsWith("11223344"));
}

// Only the failed status and chart reads mark the inverter as faulty and clear its momentary
// values. A failed switch command or identity read says nothing about the inverter, so state and
// values stay. The day's energy survives in every case.
TEST_F(Responses, FailureOutcomes) {
  const struct {
    QString command;
    InverterState before, after;
  } cases[] = {
      {StatusRequest("12345678", "4A07").Text(), StatusOn, StatusFault},
      {StatusRequest("12345678", "4A07").Text(), StatusFault, StatusFault},
      {"F3 12 34 56 78 4A 07 66", StatusNull, StatusNull},
      {"F4 12 34 56 78 4A 07 67", StatusOff, StatusOff},
      {ChartDataRequest("12345678", "4A07").Text(), StatusOn, StatusFault},
      {"F7 12 34 56 78 FF FF 6A", StatusOn, StatusOn},
  };
  for (const auto& c : cases) {
    InverterSlot& s = shared.slot(1);
    s.InverterStatus = c.before;
    s.DcCurrent = s.AcVoltage = 1234;
    s.Temperature = 40;
    s.KwhDay = 3;
    fail(c.command);
    EXPECT_EQ(s.InverterStatus, c.after) << c.command;
    // Works as a test for the two reads because no other case in the table ends in StatusFault.
    const bool cleared = c.after == StatusFault;
    EXPECT_EQ(s.DcCurrent, cleared ? 0 : 1234) << c.command;
    EXPECT_EQ(s.Temperature, cleared ? 0 : 40) << c.command;
    EXPECT_EQ(s.KwhDay, 3) << c.command;
  }
  station.group = {{"12345678/4A07...?", LogColour::Green}};
  fail(StatusRequest("12345678", "4A07"));
  EXPECT_EQ(station.groupTexts(), QStringList{"12345678/4A07...Failed!"});
  EXPECT_EQ(station.group.back().colour, LogColour::Red);
}

// Random and truncated answers to every command never crash the decoding, and an answer the
// handler accepts never leaves values beyond what the tables can give.
TEST_F(Responses, FuzzRandomAndTruncatedAnswers) {
  // A fixed seed repeats the same sequence on each run with the same standard library, so a
  // failing round can be found again.
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> byte(0, 255), len(0, 40), which(0, 7);
  // Includes an inverter that is not in the plant and a command of only two bytes, so the
  // handler's reading of the command itself is exercised too.
  const QString commands[] = {f2,
                              f5,
                              "F1 12 34 56 78 4A 07 32",
                              "F3 12 34 56 78 4A 07 66",
                              "F7 12 34 56 78 FF FF 6A",
                              fa,
                              StatusRequest("12345678", "9999").Text(),
                              "FE 01"};
  for (int i = 0; i < 20000; ++i) {
    shared.iProtocol = which(rng) % 2 ? ProtoUdp : ProtoSerial;
    const QString& command = commands[which(rng)];
    QByteArray bytes = HexTextToBytes(command);
    // Keeps 0 to 8 bytes of the command as the start of the answer. Purely random bytes would
    // hardly ever match the head, and the decoding behind that check would not be reached.
    bytes.truncate(len(rng) % 9);
    const int extra = len(rng);
    for (int k = 0; k < extra; ++k) bytes.append(static_cast<char>(byte(rng)));
    // A byte takes three characters in the text, so the cut falls between bytes, after 0 to 40 of
    // them.
    parse(command, StrToHexStr(bytes).left(len(rng) * 3));
    // An accepted FA answer replaces the modem ID; without this the later rounds would be refused
    // for the wrong modem and test little.
    shared.ModemID = "12345678";
    // One code is 0.25 V, or 2500 in units of 1/10000 V, so code 1023 gives the highest value
    // allowed here, 255.75 V. Slot 1 is checked after every round, whichever command was used.
    EXPECT_LE(shared.slot(1).AcVoltage, 1023 * 2500);
  }
}

}  // namespace
