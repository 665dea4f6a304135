// The plant model's day change: the day, month and year totals restart when the date moves
// on, whatever the link does; the lifetime total never does.

#include "core/ui/SilentScreen.h"
#include "station/PlantModel.h"

#include <gtest/gtest.h>

using namespace qzm;

namespace {

struct NoRecording : Recording {
  bool SaveMStatus() override { return true; }
  void SaveCycle(const QDateTime&) override {}
};

TEST(PlantModel, DayMonthAndYearChange) {
  const struct {
    QDate last, today;
    bool month, year;
  } cases[] = {
      {QDate(2026, 6, 14), QDate(2026, 6, 15), false, false},
      {QDate(2026, 5, 31), QDate(2026, 6, 1), true, false},
      {QDate(2025, 12, 31), QDate(2026, 1, 1), true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.today.toString().toStdString());
    SharedState state;
    Clock clock;
    SilentScreen screen;
    NoRecording recording;
    PlantModel plant(state, clock, screen.Ui(), recording);
    state.LastSaveDate = c.last;
    state.slot(2).KwhDay = 4;
    state.PlantKwhDay = 4;
    state.PlantKwhMonth = 40;
    state.PlantKwhYear = 400;
    state.PlantKwhAll = 4000;
    clock.set(QDateTime(c.today, QTime(0, 0, 1)));
    const RollOver r = plant.CheckDate();
    EXPECT_TRUE(r.day);
    EXPECT_EQ(r.month, c.month);
    EXPECT_EQ(state.LastSaveDate, c.today);
    EXPECT_EQ(state.slot(2).KwhDay, 0);
    EXPECT_EQ(state.PlantKwhDay, 0);
    EXPECT_EQ(state.PlantKwhMonth, c.month ? 0 : 40);
    EXPECT_EQ(state.PlantKwhYear, c.year ? 0 : 400);
    EXPECT_EQ(state.PlantKwhAll, 4000);

    // Same day: nothing restarts.
    state.PlantKwhDay = 4;
    EXPECT_FALSE(plant.CheckDate().day);
    EXPECT_EQ(state.PlantKwhDay, 4);
  }
}

}  // namespace
