// The identity and service operations: the order of the refusals, the exact command texts
// they queue, the E4 permission looks, and the debug-log tools.

#include "LinkFixture.h"
#include "core/Texts.h"
#include "link/FrameCodec.h"
#include "link/Maintenance.h"

namespace qzm::test {
namespace {

using Outcome = Maintenance::Outcome;

// Runs the identity and service operations of Maintenance against the fixture's link and checks
// what each leaves behind: its outcome, the info line or box the station recorded, and the command
// texts in the manual queue. No test runs an executor tick, so a queued command stays in its queue
// to be read there. A refused operation has to leave the manual queue empty. Connection state,
// queues and the permission flag are shared by the cases of a test, so each loop resets what it
// depends on before the operation runs.
class MaintenanceTest : public LinkFixture {
 protected:
  Maintenance& service() { return link.Service(); }
  // Texts in queue order. The const_cast is needed because link is const inside a const method
  // while Queues() is reached through a non-const DeviceLink; nothing is changed through it.
  QStringList manual() const {
    QStringList texts;
    for (const Command& c : const_cast<DeviceLink&>(link).Queues().Entries(QueueId::Manual))
      texts << c.Text();
    return texts;
  }
};

TEST_F(MaintenanceTest, RefusalsComeInTheirOrderAndQueueNothing) {
  struct Case {
    const char* name;
    std::function<Outcome(Maintenance&)> op;
    bool connected;
    const char* field;  // the operation's field; nullptr: it takes none
    bool busy;
    Outcome expected;
  };
  const auto setModem = [](const char* f) {
    return [f](Maintenance& m) { return m.SetModemId(f); };
  };
  const auto init = [](const char* f) {
    return [f](Maintenance& m) { return m.InitializeInverter(f); };
  };
  const auto chart = [](const char* f) {
    return [f](Maintenance& m) { return m.GetChartData(f); };
  };
  const Case cases[] = {
      {"not connected before empty", setModem(""), false, "", false, Outcome::NotConnected},
      {"empty modem ID", setModem("  "), true, "", true, Outcome::EmptyField},
      {"busy modem write", setModem("1A2B3C4D"), true, "x", true, Outcome::Busy},
      {"get modem ID busy", [](Maintenance& m) { return m.GetModemId(); }, true, nullptr, true,
       Outcome::Busy},
      {"get inverter ID offline", [](Maintenance& m) { return m.GetInverterId(); }, false, nullptr,
       false, Outcome::NotConnected},
      {"set inverter ID empty", [](Maintenance& m) { return m.SetInverterId(""); }, true, "", false,
       Outcome::EmptyField},
      {"initialize during a poll cycle", init("2000"), true, "x", true, Outcome::Busy},
      {"chart data offline", chart("2000"), false, "x", false, Outcome::NotConnected},
      {"chart data empty", chart(""), true, "", false, Outcome::EmptyField},
      // Only IDs the inverter list takes are written: a frame of other digits would write an
      // ID the station then refuses to list.
      {"modem ID of 7 digits", setModem("1234567"), true, "x", false, Outcome::BadField},
      {"modem ID of 9 digits", setModem("123456789"), true, "x", false, Outcome::BadField},
      {"modem ID outside the numbering", setModem("1200ABCD"), true, "x", false, Outcome::BadField},
      {"inverter ID with a G", [](Maintenance& m) { return m.SetInverterId("12G4"); }, true, "x",
       false, Outcome::BadField},
      {"inverter ID of 9 digits", [](Maintenance& m) { return m.SetInverterId("123456789"); }, true,
       "x", false, Outcome::BadField},
      {"inverter ID of model 0", [](Maintenance& m) { return m.SetInverterId("1234"); }, true, "x",
       false, Outcome::BadField},
      {"initialize 3 digits", init("123"), true, "x", false, Outcome::BadField},
      {"initialize model 7", init("E001"), true, "x", false, Outcome::BadField},
      {"chart data zz", chart("zz"), true, "x", false, Outcome::BadField},
      // A bad field is refused before the busy test: it is the operator's to put right.
      {"bad field while busy", setModem("123456789"), true, "x", true, Outcome::BadField},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    link.ClearCommandQueues();
    station.controlInfo.clear();
    station.boxes.clear();
    st().phase = c.connected ? LinkPhase::Connected : LinkPhase::Idle;
    // A running poll cycle: a command of the poll queue waits.
    if (c.busy) link.EnqueueCommand(QueueId::Poll, StatusRequest("12345678", "4A07"));
    EXPECT_EQ(c.op(service()), c.expected);
    EXPECT_TRUE(manual().isEmpty());
    // The station tells the operator (station/ServiceRefusals); the link says nothing.
    EXPECT_EQ(station.controlInfo, "");
    EXPECT_TRUE(station.boxes.isEmpty());
  }
}

// The texts show how fields become frames: blanks around an ID are dropped, hex letters are raised
// to upper case, and a percentage goes into the last byte as it is, so 37 becomes 25 hex.
// Switching, limiting and initializing queue two commands each, and their order is part of the
// check.
TEST_F(MaintenanceTest, OperationsQueueTheirCommandTexts) {
  struct Case {
    const char* name;
    std::function<void(Maintenance&)> op;
    QStringList texts;
  };
  const Case cases[] = {
      {"set modem ID",
       [](Maintenance& m) { m.SetModemId(" 1a2b3c4d "); },
       {"F9 1A 2B 3C 4D FF FF 6C"}},
      {"get modem ID", [](Maintenance& m) { m.GetModemId(); }, {"FA FF FF FF FF FF FF 6D"}},
      {"get inverter ID", [](Maintenance& m) { m.GetInverterId(); }, {"F7 12 34 56 78 FF FF 6A"}},
      {"initialize",
       [](Maintenance& m) { m.InitializeInverter("2000"); },
       {"F3 12 34 56 78 20 00 66", "F1 12 34 56 78 20 00 5F"}},
      {"chart data of an unlisted ID",
       [](Maintenance& m) { m.GetChartData("abcd"); },
       {"F5 12 34 56 78 AB CD 68"}},
      {"on",
       [](Maintenance& m) { m.SwitchInverter("4A07", true); },
       {"F3 12 34 56 78 4A 07 66", "F2 12 34 56 78 4A 07 65"}},
      {"off",
       [](Maintenance& m) { m.SwitchInverter("4A07", false); },
       {"F4 12 34 56 78 4A 07 67", "F2 12 34 56 78 4A 07 65"}},
      {"37 percent",
       [](Maintenance& m) { m.LimitPower("4A07", 37); },
       {"F1 12 34 56 78 4A 07 25", "F2 12 34 56 78 4A 07 65"}},
      {"status read", [](Maintenance& m) { m.RequestStatus("D0FF"); }, {"F2 12 34 56 78 D0 FF 65"}},
  };
  connect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, manual() would also return the commands of the cases before.
    link.ClearCommandQueues();
    c.op(service());
    EXPECT_EQ(manual(), c.texts);
  }
}

TEST_F(MaintenanceTest, ModemIdSearchSkipsTheBusyTest) {
  link.EnqueueCommand(QueueId::Poll, StatusRequest("12345678", "4A07"));
  EXPECT_EQ(service().SearchModemId(), Outcome::NotConnected);
  EXPECT_TRUE(manual().isEmpty());
  connect();
  EXPECT_EQ(service().SearchModemId(), Outcome::Queued);
  EXPECT_EQ(manual(), QStringList{"FA FF FF FF FF FF FF 6D"});
}

// SetInverterId queues only the E4 request and then waits; the F6 write follows from a
// PermissionLook that finds passWriteID set. The test plays the part of the answer by setting that
// flag itself just before the chosen look.
TEST_F(MaintenanceTest, InverterIdIsWrittenOnlyWhenThePermissionComesWithinFourLooks) {
  struct Case {
    const char* name;
    int permissionAtLook;  // the E4 answer is accepted before this look; 0: never in time
    bool written;
  };
  const Case cases[] = {{"first look", 1, true}, {"fourth look", 4, true}, {"too late", 5, false}};
  connect();
  // This byte ends the E4 frame, hence the 3C in the text expected below.
  link.SetUnlockByte(0x3C);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    link.ClearCommandQueues();
    st().passWriteID = true;  // left from an earlier unlock: cleared at the start
    ASSERT_EQ(service().SetInverterId(" 2b3c "), Outcome::Queued);
    EXPECT_EQ(manual(), QStringList{"E4 12 34 56 78 FF FF 3C"});
    EXPECT_FALSE(st().passWriteID);
    // Six looks go past the limit of four on purpose. In the late case the flag is set at look 5,
    // when the waiting is over, and nothing is written; in the other cases the further looks must
    // not queue the write a second time.
    for (int look = 1; look <= 6; ++look) {
      if (look == c.permissionAtLook) st().passWriteID = true;
      service().PermissionLook();
    }
    EXPECT_EQ(manual().size(), c.written ? 2 : 1);
    if (c.written) {
      EXPECT_EQ(manual().last(), "F6 12 34 56 78 2B 3C 69");
    }
    // The waiting ends in every case, whether by the write or by running out of looks.
    EXPECT_FALSE(service().WaitingForPermission());
  }
}

TEST(RawFrame, OnlyHexBytePairsSeparatedByBlanksAreAFrame) {
  using F = RawFrame::Fault;
  const struct {
    const char* text;
    F fault;
    const char* group;  // the group named, or the bytes read as hex text
  } cases[] = {
      {"F2 12 34 56 78 20 01 65", F::None, "F2 12 34 56 78 20 01 65"},
      {" fa\tff  FF\nff ", F::None, "FA FF FF FF"},
      {"F21234 5678", F::None, "F2 12 34 56 78"},  // pairs without a blank between them
      {"", F::Empty, ""},
      {" \t ", F::Empty, ""},
      {"hello world", F::NotHex, "hello"},
      {"F2 12 zz 56", F::NotHex, "zz"},
      {"0xF2 12", F::NotHex, "0xF2"},
      {"F2,12", F::NotHex, "F2,12"},
      {"F2 1a 3", F::OddDigits, "3"},
      {"F21 23", F::OddDigits, "F21"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const RawFrame frame = ReadRawFrame(QString::fromLatin1(c.text));
    EXPECT_EQ(frame.fault, c.fault);
    if (c.fault == F::None) {
      EXPECT_EQ(StrToHexStr(frame.bytes), c.group);
    } else {
      EXPECT_TRUE(frame.bytes.isEmpty());
      EXPECT_EQ(frame.group, c.group);
    }
  }
}

TEST_F(MaintenanceTest, RawSendNeedsTheLinkAndAFrame) {
  EXPECT_EQ(service().SendRaw("FE 12 34 56 78 4A 07 00"), Outcome::NotConnected);
  connect();
  for (const char* text : {" zz -- ", "hello world", "F2 1a 3", ""}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(service().SendRaw(text), Outcome::BadField);
    EXPECT_EQ(link.Io().Sent().Text(), "");  // nothing went out
  }
  // Not subject to the busy rule, and it does not touch the queues.
  link.EnqueueCommand(QueueId::Manual, StatusRequest("12345678", "4A07"));
  EXPECT_EQ(service().SendRaw("fa ff ff ff ff ff ff 6d"), Outcome::Queued);
  EXPECT_EQ(manual().size(), 1);
  EXPECT_EQ(sent(), "FA FF FF FF FF FF FF 6D");  // the text read as bytes
  EXPECT_EQ(link.Io().Sent().AnswerLength(), 18);
}

// The commands are queued in the reverse of their priority, so a listing in order of arrival would
// fail. Manual comes first, then Poll, then Patrol; empty queues write nothing to the debug log.
TEST_F(MaintenanceTest, CommandStackListsTheQueuesInPriorityOrder) {
  service().ShowCommandStack();
  EXPECT_TRUE(station.debug.isEmpty());
  link.EnqueueCommand(QueueId::Patrol, StatusRequest("12345678", "D0FF"));
  link.EnqueueCommand(QueueId::Poll, ChartDataRequest("12345678", "2000"));
  link.EnqueueCommand(QueueId::Manual, StatusRequest("12345678", "4A07"));
  service().ShowCommandStack();
  EXPECT_EQ(station.debug, (QStringList{"0:F2 12 34 56 78 4A 07 65", "0:F5 12 34 56 78 20 00 68",
                                        "0:F2 12 34 56 78 D0 FF 65"}));
}

TEST_F(MaintenanceTest, CalibrationDumpShowsEachModelAndRowInUseOnce) {
  // Slot 2 now differs from slot 1 in its row, while slot 3 repeats slot 1, so three inverters
  // give two tables.
  shared.slot(2).InverterCalRow = 3;
  shared.slot(3).InverterModel = shared.slot(1).InverterModel;  // same model and row as slot 1
  service().CalibrationDump();
  // One piece, so the log's clearing at 999 lines can only come before or after it.
  ASSERT_EQ(station.debug.size(), 1);
  station.debug = station.debug[0].split('\n');
  // Each table is one heading and the codes 0 to 500, which makes 502 lines. The exact total also
  // shows that no newline ends the text, since split would then add an empty last element.
  ASSERT_EQ(station.debug.size(), 2 * 502);
  EXPECT_TRUE(
      station.debug[0].endsWith("row 0: code DC-A DC-V AC-V AC-A(<170V) AC-A(>=170V) Temp"));
  // The second table starts right after the 502 lines of the first, so its heading has index 502.
  EXPECT_TRUE(station.debug[502].contains("row 3:"));
  // Linear tables: 0.01 A, 0.1 V, 0.25 V, 0.01 A per code; temperature code - 40.
  EXPECT_EQ(station.debug[1 + 200], "200 2.0000 20.0000 50.0000 2.0000 2.0000 160");
  EXPECT_TRUE(station.debug[501].startsWith("500 "));
}

}  // namespace
}  // namespace qzm::test
