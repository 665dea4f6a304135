#pragma once
// A screen that shows nothing and takes the default answer to every question: the base of
// the headless station's output, and the screen of tools and benchmarks that run the link or
// the storage without an operator. Derive and override what should be seen.

#include "core/StationUi.h"

namespace qzm {

class SilentScreen : public MessageUi,
                     public PlantView,
                     public ChartView,
                     public ControlView,
                     public ConnectionView,
                     public SessionControl {
 public:
  StationUi Ui() { return {*this, *this, *this, *this, *this, *this}; }

  void AddStatusLog(const QString&, LogColour) override {}
  void ReplaceLastStatusLog(const QString& line, LogColour colour) override {
    AddStatusLog(line, colour);
  }
  void AddGroupLog(const QString&, LogColour, bool) override {}
  void ClearGroupLog() override {}
  void ShowGroupConnected(bool) override {}
  void SetBusyCursor(bool) override {}

  void RefreshSingle(int) override {}
  void ShowPlantSummary() override {}
  void GetDetailListSelectionInfo() override {}
  void SetListFault() override {}
  void SetList() override {}
  void SetListClear() override {}
  void ClearGridSelection() override {}
  void ShowFirstPage() override {}
  void ShowOptionBoxes() override {}

  void AddDayChartNode() override {}
  void UpdateMonthChart() override {}
  void InverterAnswered(const QString&) override {}
  void GetDayChart() override {}
  void GetMonthChart() override {}

  void AddDebugLog(const QString&, bool) override {}
  void SetControlInfo(const QString&) override {}
  void SetControlInverterId(const QString&) override {}
  void SetModemIdFields(const QString&) override {}

  void SetConnected(bool) override {}
  void SetTaskStatus(bool, const QString&, const QString&) override {}
  void SetPatrolButton(const QString&) override {}
  void ShowConnectingPanel(bool) override {}

  void DisconnectModem() override {}
  void RequestClose() override {}
};

}  // namespace qzm
