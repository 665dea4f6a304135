#pragma once
// The main window: a page control with the home page (inverter grid, status panels, fault
// list, status log) and the setup page (settings, inverter list, group log). It composes the
// sub-widgets, runs the first show and the exit, and is the screen the link and the storage
// talk to.

#include "StationActions.h"
#include "core/Clock.h"
#include "core/StationUi.h"
#include "core/ui/SilentScreen.h"

#include <QTimer>
#include <QWidget>

#include <memory>

class QTabWidget;

namespace qzm {

class FaultListPanel;
class InverterGrid;
class InverterListPage;
class LogPane;
class SettingsPage;
class StatusPanels;

class TMainForm : public QWidget, public MessageUi, public PlantView, public SessionControl {
  Q_OBJECT

 public:
  TMainForm(SharedState& state, StationActions& actions, const Clock& clock, PowerOf power,
            QWidget* parent = nullptr);
  ~TMainForm() override;

  // The screen as the link and the storage see it.
  StationUi Ui() { return {*this, *this, unbuilt_, unbuilt_, unbuilt_, *this}; }

  // Messages.
  void AddStatusLog(const QString& line, LogColour colour = LogColour::Normal) override;
  void ReplaceLastStatusLog(const QString& line, LogColour colour) override;
  void AddGroupLog(const QString& line, LogColour colour = LogColour::Normal,
                   bool replaceLast = false) override;
  void ClearGroupLog() override;
  void ShowGroupConnected(bool connected) override;
  void ShowBox(const QString& caption, const QString& text, BoxIcon icon) override;
  bool AskYesNo(const QString& caption, const QString& text, bool defaultYes = false) override;
  void ProcessEvents() override;
  void SetBusyCursor(bool busy) override;
  // Grid and panels.
  void RefreshSingle(int slot) override;
  void ShowPlantSummary() override;
  void GetDetailListSelectionInfo() override;
  void SetListFault() override;
  void SetList() override;
  void SetListClear() override;
  void ClearGridSelection() override;
  void ShowFirstPage() override;
  void ShowOptionBoxes() override;
  // Session.
  void DisconnectModem() override;
  void RequestClose() override;

  // Shows the settings in the setup page's fields and the inverter list.
  void SetMainForm();
  // The start-up picture: the first show hides it, and destroys it once the plant is shown.
  void SetSplash(std::unique_ptr<QWidget> splash) { splash_ = std::move(splash); }

  // Runs once, when the window is first shown (also callable directly). A system database
  // that cannot be read ends it with a box naming the error (StartFailed: the station ends).
  void FormFirstShow();
  // The end asked for by the system (logout, shutdown, SIGTERM/SIGINT): the exit saves run
  // without a question, and closing the window afterwards asks nothing either.
  void ExitWithoutQuestion();
  bool StartFailed() const { return startFailed_; }
  // The captions of the fixed controls in the current language.
  void IniUILanguage();
  // Exit by a menu entry (true) or by the close button (false).
  bool bExitSys = false;
  bool bFirstShow = true;

  QTabWidget* MainPageFrame = nullptr;
  InverterGrid* DetailList = nullptr;
  StatusPanels* panels = nullptr;
  FaultListPanel* faults = nullptr;
  QTabWidget* RzPageControl4 = nullptr;  // status log tab
  LogPane* MemoStatus = nullptr;
  SettingsPage* settings = nullptr;
  InverterListPage* inverterList = nullptr;
  QTabWidget* RzPageControl7 = nullptr;  // group log tab
  LogPane* redtGroup = nullptr;

 signals:
  // The chart subject (plant or selected inverter) changed: the charts reload for today.
  void chartSubjectChanged();
  void chartWindowRequested();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void autoConnect();
  bool exitSaves();
  void ListSerialPorts();
  void applyEditionTitles();

  // The charts, the control and debug panels and the tool bar's indicators: not built yet.
  SilentScreen unbuilt_;
  std::unique_ptr<QWidget> splash_;
  SharedState& state_;
  StationActions& actions_;
  const Clock& clock_;
  QTimer portTimer_;
  // Set once the exit saves ran (or the start failed): a later close only closes.
  bool exitDone_ = false;
  bool startFailed_ = false;
};

}  // namespace qzm
