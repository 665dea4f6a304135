/*
 * Checks the lookup of inverters by ID, the rules for inverter and modem IDs, and the reset of the
 * inverter slots. IDs are compared exactly in the lookup, while the validity rules accept small
 * letters.
 */
#include "core/SharedState.h"

#include <gtest/gtest.h>

using namespace qzm;

TEST(SharedState, FindInverterBlankAndDuplicate) {
  SharedState s;
  s.slot(3).InverterID = "4A07";
  s.slot(7).InverterID = "4A07";
  s.slot(9).InverterID = "2B00";
  // 0 means not found, which works because slots are numbered from 1. Unused slots have an empty
  // ID, so a blank search must be refused before it matches one of them.
  EXPECT_EQ(FindInverter(s, ""), 0);
  EXPECT_EQ(FindInverter(s, "   "), 0);
  EXPECT_EQ(FindInverter(s, "4A07"), 3);   // lower slot wins
  EXPECT_EQ(FindInverter(s, "4a07"), 0);   // case-sensitive
  EXPECT_EQ(FindInverter(s, " 2B00"), 0);  // untrimmed comparison
  EXPECT_EQ(FindInverter(s, "2B00"), 9);
}

// The first digit picks the model, and a valid ID also needs exactly four hex digits and a model
// from 1 to 6. So "ABC" has model 5 but is too short, and E001 has the right form but model 7.
TEST(SharedState, InverterIdValidity) {
  const struct {
    const char* id;
    int model;
    bool valid;
  } cases[] = {
      {"2000", 1, true},  {"3FFF", 1, true},   {"4A07", 2, true},   {"6000", 3, true},
      {"8000", 4, true},  {"A000", 5, true},   {"D0FF", 6, true},   {"d0ff", 6, true},
      {"1234", 0, false}, {"E001", 7, false},  {"F000", 7, false},  {"12G4", 0, false},
      {"ABC", 5, false},  {"2000 ", 1, false}, {"20000", 1, false}, {"", 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ModelOfID(c.id), c.model) << c.id;
    EXPECT_EQ(IsValidInverterID(c.id), c.valid) << c.id;
  }
}

// Blanks at the end are allowed here, unlike in inverter IDs. Eight hex digits are not enough:
// 12305678 differs from the valid 12345678 in one digit and fails.
TEST(SharedState, ModemIdValidity) {
  const struct {
    const char* id;
    bool valid;
  } cases[] = {
      {"12345678", true},  {"12345678 ", true}, {"1200ABCD", false}, {"123D5678", false},
      {"12310678", false}, {"12341078", false}, {"123C5F78", true},  {"123c5f78", true},
      {"1234567", false},  {"1234567G", false}, {"12305678", false}, {"123456789", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidModemID(c.id), c.valid) << c.id;
}

TEST(SharedState, ResetRestoresStartValues) {
  SharedState s;
  // A reference into the table, read again after the reset, so ResetInverters has to change the
  // slots in place.
  InverterSlot& x = s.slot(999);
  x.InverterID = "2000";
  x.InverterStatus = StatusFault;
  x.PowerTrack = 40;
  x.PatrolFlag = false;
  x.KwhDay = 3.5;
  x.InverterCalRow = 7;
  x.AcCurrentCode = 321;
  s.PlantKwhAll = 12;
  s.MaxInverterNum = 999;
  s.ResetInverters();
  EXPECT_TRUE(x.InverterID.isEmpty());
  // The start values are not all zero: a cleared slot is On, at 100 % and with PatrolFlag set.
  EXPECT_EQ(x.InverterStatus, StatusOn);
  EXPECT_EQ(x.PowerTrack, 100);
  EXPECT_TRUE(x.PatrolFlag);
  EXPECT_EQ(x.KwhDay, 0);
  EXPECT_EQ(x.InverterCalRow, 7);  // not part of the reset
  EXPECT_EQ(x.AcCurrentCode, 321);
  EXPECT_EQ(s.PlantKwhAll, 0);
  EXPECT_EQ(s.MaxInverterNum, 0);
}
