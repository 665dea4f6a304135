#pragma once
// The control and debug panels as the window has them: two floating tool windows, hidden at
// start, opened by a right-button click with Ctrl held on certain captions of the window, and
// the Ctrl + arrow keys that adjust the power limit, seen before the window's controls. They
// are the control role of the screen the link talks to.

#include "ControlPanel.h"
#include "DebugPanel.h"
#include "core/ui/ControlView.h"

#include <QLineEdit>
#include <QObject>
#include <QPointer>

#include <functional>

namespace qzm {

class ServicePanels : public QObject, public ControlView {
  Q_OBJECT

 public:
  struct Hooks {
    std::function<void(int)> selectSlot;       // the grid selects a slot (0: none)
    std::function<void(int)> refreshTile;      // the grid repaints a slot's tile
    std::function<bool()> settingsPageActive;  // the setup page is the current page
  };

  // mainWindow owns the panels and the captions the gestures watch.
  ServicePanels(SharedState& state, SelectionState& selection, InverterCommands& commands,
                DebugTools& debugTools, MessageUi& log, Dialogs& dialogs, QWidget* mainWindow,
                Hooks hooks);

  // The effect of a Ctrl + right-button click on the named caption; false for other names.
  bool Gesture(const QString& captionName);
  // The modem-ID field of the inverter list page, written with the panel's own.
  void SetModemIdField(QLineEdit* field) { listModemId_ = field; }
  void IniUILanguage() { control->IniUILanguage(); }

  // ControlView.
  void AddDebugLog(const QString& text, bool newLine) override;
  void SetControlInfo(const QString& text) override;
  void SetControlInverterId(const QString& id) override;
  void SetModemIdFields(const QString& id) override;

  ControlPanel* control = nullptr;
  DebugPanel* debug = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool keyEvent(QObject* watched, QEvent* event);
  void showDebug(bool show);
  void showPanel(QWidget* panel, bool show);

  SharedState& state_;
  DebugTools& debug_;
  QWidget* main_;
  Hooks hooks_;
  QPointer<QLineEdit> listModemId_;
};

}  // namespace qzm
