#pragma once
// The floating control panel "QZM Control Panel": choose an inverter by its slot number (number
// pad, Previous, Next, Clear, or the grid selection), switch it on or off, limit its output
// power with the two mirrored power bars (mouse or Ctrl + arrow keys), and the identity and
// service operations with their info line.

#include "CaptionTable.h"
#include "SelectionState.h"
#include "core/SharedState.h"
#include "core/ui/MessageUi.h"
#include "station/Dialogs.h"
#include "station/InverterCommands.h"

#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace qzm {

class ControlPanel : public QWidget {
  Q_OBJECT

 public:
  // selectSlot selects a slot in the grid (0 clears the selection); refreshTile repaints one.
  ControlPanel(SharedState& state, SelectionState& selection, InverterCommands& commands,
               MessageUi& log, Dialogs& dialogs, std::function<void(int)> selectSlot,
               std::function<void(int)> refreshTile, QWidget* parent = nullptr);

  // Number pad, stepping and clearing.
  void NumClick(int digit);
  void btnNumPreViousClick() { step(-1); }
  void btnNumNextClick() { step(+1); }
  void btnClearNumClick();
  // On and Off. The station decides; the panel shows a refusal: not connected in the box the
  // operator knows, any other reason on the info line.
  void InverterSwitch(bool on);
  // Power bars: positions, mouse down and up (the adjustment).
  void PowerTrackLChange(int position);
  void PowerTrackRChange(int position);
  void PowerBarPressed();
  // Asks the station for the limit the bars show; a refusal is said on the info line.
  CommandOutcome PowerBarReleased();
  // Keyboard adjustment with Ctrl held: true for Right/Up/Left/Down handled.
  bool KeyAdjust(int key);
  // Ctrl released after a keyboard adjustment.
  void KeyAdjustDone();
  // The selection refresh moves the bars (unless held) and sets the caption.
  void MoveBars(int percent);
  void SetSelectionCaption(const QString& text);
  // Identity and service buttons.
  void btnSetModemIDClick();
  void btnGetModemIDClick() { commands_.getModemId(); }
  void btnGetInverterIDClick() { commands_.getInverterId(); }
  void btnSetInverterIDClick();
  void btnInitializeClick();
  void btnGetChartDataClick();
  void btnSendClick();

  void IniUILanguage();

  QLabel* pnlSelectNum = nullptr;
  std::array<QPushButton*, 10> btnNum{};
  QPushButton *btnNumPreVious, *btnNumNext, *btnClearNum, *btnInverterOn, *btnInverterOff;
  QSlider *PowerTrackL, *PowerTrackR;
  QLabel* pnlPowerAdjCaption = nullptr;
  QLineEdit *edtModemID, *edtInverterID, *edtRawCommand;
  QPushButton *btnGetModemID, *btnSetModemID, *btnGetInverterID, *btnSetInverterID, *btnInitialize,
      *btnGetChartData, *btnSend;
  QLabel* lblControlInfo = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void step(int delta);
  void showNumber();
  int selectedSlot() const;    // 0 unless CurSelNum names a slot 1..MaxInverterNum
  QString selectedId() const;  // its inverter, empty for none
  // The info line's sentence (a text with r%) for a command the station did not queue.
  QString notSent(int sentence, CommandOutcome outcome) const;
  void powerCaption(int position);

  void rememberLimit();

  SharedState& state_;
  SelectionState& sel_;
  InverterCommands& commands_;
  MessageUi& log_;
  Dialogs& dialogs_;
  std::function<void(int)> selectSlot_;
  std::function<void(int)> refreshTile_;
  int limitSlot_ = 0;    // the inverter whose limit the bars are moving, 0: none
  int limitHeld_ = 100;  // its limit before they moved
};

}  // namespace qzm
