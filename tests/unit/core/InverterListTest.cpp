/*
 * Checks replacing the inverter table with a new list of entries, and undoing that. The tests fill
 * slots of a SharedState directly, apply a list with ApplyInverterList and read the slots back.
 * For an undo, the table has to be taken before the list is applied, since applying overwrites the
 * slots and the modem ID.
 */
#include "core/InverterList.h"

#include <gtest/gtest.h>

using namespace qzm;

namespace {

// Slots count from 1. MaxInverterNum is only ever raised here, so slots may be filled in any
// order.
void SetInverter(SharedState& state, int slot, const QString& id, int status) {
  InverterSlot& s = state.slot(slot);
  s.InverterID = id;
  s.InverterModel = ModelOfID(id);
  s.InverterStatus = status;
  if (slot > state.MaxInverterNum) state.MaxInverterNum = slot;
}

}  // namespace

TEST(InverterList, SlotsFollowTheEntriesAndKeptInvertersCarryStatusLimitAndEnergy) {
  SharedState state;
  SetInverter(state, 1, QStringLiteral("2000"), StatusFault);
  state.slot(1).PowerTrack = 40;
  state.slot(1).KwhDay = 1.5;
  SetInverter(state, 2, QStringLiteral("2001"), StatusOff);
  state.PlantKwhAll = 77;
  // 2000 moves from slot 1 to slot 2, 2001 is dropped and 3000 is new. Kept values therefore have
  // to be found by ID, not by slot.
  ApplyInverterList(state, QStringLiteral("12345678"),
                    {{QStringLiteral("3000"), true, QStringLiteral("east")},
                     {QStringLiteral("2000"), false, {}}});
  EXPECT_EQ(state.MaxInverterNum, 2);
  EXPECT_EQ(state.slot(1).InverterID, QStringLiteral("3000"));
  EXPECT_EQ(state.slot(1).InverterStatus, StatusOn);  // new: On, 100 %, 0 kWh
  EXPECT_EQ(state.slot(1).PowerTrack, 100);
  EXPECT_EQ(state.slot(1).KwhDay, 0);
  EXPECT_EQ(state.slot(2).InverterStatus, StatusFault);
  EXPECT_EQ(state.slot(2).PowerTrack, 40);
  EXPECT_EQ(state.slot(2).KwhDay, 1.5);
  // Comes from the false in the entry for 2000.
  EXPECT_FALSE(state.slot(2).PatrolFlag);
  EXPECT_EQ(state.slot(1).Group, QStringLiteral("east"));
  EXPECT_TRUE(state.slot(3).InverterID.isEmpty());
  // The plant total is not recomputed from the slots, so dropping 2001 leaves it alone.
  EXPECT_EQ(state.PlantKwhAll, 77);
  // The IDs are joined in entry order without a separator.
  EXPECT_EQ(state.SavedIDList, QStringLiteral("30002000"));
  EXPECT_EQ(state.ModemID, QStringLiteral("12345678"));
}

TEST(InverterList, RestorePutsTheTableBack) {
  SharedState state;
  SetInverter(state, 1, QStringLiteral("3000"), StatusFault);
  state.ModemID = QStringLiteral("87654321");
  const InverterTable before = TakeInverterTable(state);
  // Changes both the inverter and the modem ID, so the checks below show that each is restored.
  ApplyInverterList(state, QStringLiteral("12345678"), {{QStringLiteral("2000"), true, {}}});
  RestoreInverterTable(state, before);
  EXPECT_EQ(state.slot(1).InverterID, QStringLiteral("3000"));
  EXPECT_EQ(state.slot(1).InverterStatus, StatusFault);
  EXPECT_EQ(state.ModemID, QStringLiteral("87654321"));
  EXPECT_EQ(state.MaxInverterNum, 1);
}
