#pragma once
// The right half of the home page: the plant panel with the totals block and the
// selected-inverter block, and the income panel. Every refresh recomputes all texts from the
// shared records. (The badge naming the chart subject sits on the day chart.)

#include "CaptionTable.h"
#include "SelectionState.h"
#include "core/CalibratedPower.h"

#include <QWidget>

#include <vector>

class QLabel;
class QTabWidget;

namespace qzm {

class StatusPanels : public QWidget {
  Q_OBJECT

 public:
  StatusPanels(SharedState& state, SelectionState& selection, PowerOf power,
               QWidget* parent = nullptr);

  // Selected inverter (or the totals block), then the plant summary.
  void GetDetailListSelectionInfo();
  // Plant energies and power, savings and income.
  void ShowPlantSummary();
  // The captions of the table that belong to this page; the plant panel's height follows them.
  void IniUILanguage();
  // The initial texts of the first show, with the totals block shown.
  void ShowInitialTotals();
  // Shows the selected-inverter block (or the totals block) and gives the plant panel its
  // designed height, or more where the rows need it: Chinese captions take taller lines than
  // Latin ones, and no row may end up on or past the panel's edge.
  void ShowBlock(bool inverter, int designedHeight);

  // The system's currency text, saved when the window is created.
  QString CurrencySymbol;

  static constexpr int kHeightSelected = 250;
  static constexpr int kHeightTotals = 205;
  static constexpr int kHeightFirstShow = 204;
  static constexpr int kHeightIncome = 80;

 signals:
  // The control panel's power bars should show this limit (percent).
  void powerBarsMoved(int percent);
  // The control panel's selection caption.
  void selectionCaption(const QString& text);

 private:
  QLabel* value(const char* name);
  // The value labels keep the widest size their figures needed: a label whose size does not
  // change asks nothing of the layout, and every relayout repaints the whole home page.
  void fitValues();
  std::vector<QLabel*> values_;
  QLabel* caption(const char* name);
  void fitPanels();

  int designedHeight_ = kHeightFirstShow;

  SharedState& state_;
  SelectionState& sel_;
  PowerOf power_;

 public:
  QTabWidget* tabPlant = nullptr;  // plant panel tab
  QWidget* pnlStatus = nullptr;
  QWidget* pnlTotalPower = nullptr;
  QWidget* pnlInverterStatus = nullptr;
  QTabWidget* tabIncome = nullptr;  // income tab
  QWidget* pnlMoney = nullptr;

  QLabel *lblTotalKWHDay, *lblTotalKWHMonth, *lblTotalKWH, *lblTotalPower;
  QLabel *lblSaveC, *lblSaveCO2, *lblSaveSO2, *lblSaveNO2;
  QLabel *lblNoSelectionKWHDay, *lblNoSelectionPower;
  QLabel *lblInverterDCCurrent, *lblInverterDCVoltage, *lblInverterDCPower;
  QLabel *lblInverterACCurrent, *lblInverterACVoltage, *lblInverterACPower;
  QLabel *lblInverterID, *lblInverterStatus, *lblInverterPowerTrack, *lblInverterTemperature,
      *lblInverterKWH, *lblInverterModel, *lblPatroling;
  QLabel *lblSellDay, *lblSellMonth, *lblSellYear, *lblSellAll;
};

}  // namespace qzm
