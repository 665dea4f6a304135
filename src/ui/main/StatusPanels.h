#pragma once
// The right half of the home page: the plant panel with the totals block and the
// selected-inverter block, the income panel and the chart badge. Every refresh recomputes all
// texts from the shared records.

#include "CaptionTable.h"
#include "StationActions.h"

#include <QWidget>

class QLabel;
class QTabWidget;

namespace qzm {

class StatusPanels : public QWidget {
  Q_OBJECT

 public:
  StatusPanels(SharedState& state, PowerOf power, QWidget* parent = nullptr);

  // Selected inverter (or the totals block), then the plant summary.
  void GetDetailListSelectionInfo();
  // Plant energies and power, savings and income.
  void ShowPlantSummary();
  // The captions of the table that belong to this page.
  void IniUILanguage() { ApplyCaptions(*this, MainCaptionTable(), state_); }
  // The initial texts of the first show, with the totals block shown.
  void ShowInitialTotals();

  // The system's currency text, saved when the window is created.
  QString CurrencySymbol;
  // Shared with the control panel: the selection number and the power-bar hand-over.
  QString CurSelNum;
  bool bPowerBarHeld = false;
  bool bPowerBarPreset = false;
  bool bPowerKeyAdjust = false;

  static constexpr int kHeightSelected = 250;
  static constexpr int kHeightTotals = 205;
  static constexpr int kHeightFirstShow = 204;

 signals:
  // The control panel's power bars should show this limit (percent).
  void powerBarsMoved(int percent);
  // The control panel's selection caption.
  void selectionCaption(const QString& text);

 private:
  QLabel* value(const char* name);
  QLabel* caption(const char* name);
  double plantPower() const;  // watts

  SharedState& state_;
  PowerOf power_;

 public:
  QTabWidget* RzPageControl1 = nullptr;  // plant panel tab
  QWidget* pnlStatus = nullptr;
  QWidget* pnlTotalPower = nullptr;
  QWidget* pnlInverterStatus = nullptr;
  QTabWidget* RzPageControl2 = nullptr;  // income tab
  QWidget* pnlMoney = nullptr;
  QWidget* pnlChartType = nullptr;
  QLabel* lblChartType = nullptr;

  QLabel *lblTotalKWHDay, *lblTotalKWHMonth, *lblTotalKWH, *lblTotalPower;
  QLabel *lblSaveC, *lblSaveCO2, *lblSaveSO2, *lblSaveNO2;
  QLabel *lblTotalKWHDay1, *lblTotalPower1;
  QLabel *lblInverterDCCurrent, *lblInverterDCVoltage, *lblInverterDCPower;
  QLabel *lblInverterACCurrent, *lblInverterACVoltage, *lblInverterACPower;
  QLabel *lblInverterID, *lblInverterStatus, *lblInverterPowerTrack, *lblInverterTemperature,
      *lblInverterKWH, *lblInverterModel, *lblPatroling;
  QLabel *lblSellDay, *lblSellMonth, *lblSellYear, *lblSellAll;
};

}  // namespace qzm
