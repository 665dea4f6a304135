#pragma once
// The plant's rules, once for every front end: what a status or five-minute reading means for
// an inverter's slot (the on/off hysteresis, the misread-free values, the energy totals, the
// reading due for the record), what an acknowledged or failed command changes, the end of a
// cycle (the record and the status list), the readings that go when the link does, and the
// day change of the totals. The link reports what it heard; this decides and tells the screen.

#include "core/Clock.h"
#include "core/Recording.h"
#include "core/RollOver.h"
#include "core/SharedState.h"
#include "core/StationUi.h"
#include "core/Texts.h"
#include "link/PlantUpdates.h"

namespace qzm {

class PlantModel : public PlantUpdates {
 public:
  PlantModel(SharedState& state, Clock& clock, const StationUi& ui, Recording& recording)
      : state_(state), clock_(clock), ui_(ui), recording_(recording) {}

  void StatusRead(int slot, const Command& command, const StatusReading& reading) override;
  void FiveMinuteRead(int slot, const Command& command, const FiveMinuteReading& reading,
                      bool polled) override;
  void Acknowledged(int slot, const Command& command) override;
  void Failed(int slot, const Command& command, bool polled) override;
  void CycleEnded(const QDateTime& boundary, int answered) override;
  void CycleCut(const QDateTime& boundary) override;
  void ReadingsGone(int lastSlot) override;

  // The day, month and year totals restart when the date has moved on since the last check.
  RollOver CheckDate();

 private:
  void refreshPanels();
  QString text(int n) const { return LangText(state_, n); }

  SharedState& state_;
  Clock& clock_;
  StationUi ui_;
  Recording& recording_;
};

}  // namespace qzm
