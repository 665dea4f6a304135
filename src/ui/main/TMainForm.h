#pragma once
// The main window: its own frame and tool bar above a page control with the home page
// (inverter grid, status panels, fault list, status log) and the setup page (settings,
// inverter list, group log). It composes the sub-widgets, handing each the station's roles
// it uses, runs the first show and the tray, and is the screen the link and the storage talk
// to and the station's boxes and questions. When the panels follow the answers is
// PanelRefresh's, the report windows are ReportWindows', the exit's steps ExitSequence's.

#include "CaptionTable.h"
#include "ExitSequence.h"
#include "PanelRefresh.h"
#include "ReportWindows.h"
#include "SelectionState.h"
#include "core/CalibratedPower.h"
#include "core/Clock.h"
#include "core/StationUi.h"
#include "core/ui/ModuleFields.h"
#include "station/Dialogs.h"
#include "station/Startup.h"
#include "station/StationActions.h"
#include "station/StationConfig.h"
#include "ui/frame/BorderlessWindow.h"

#include <QTimer>
#include <QWidget>

#include <memory>

class QTabWidget;

namespace qzm {

class ConnectingPanel;
class FaultListPanel;
class FirstRunNotice;
class HealthView;
class InverterGrid;
class InverterListPage;
class LogPane;
class ServicePanels;
class SettingsHostFields;
class MainCharts;
class SettingsPage;
class StatusPanels;
class TAboutBox;
class TDetailForm;
class ToolBar;
class TrayIcon;

class TMainForm : public BorderlessWindow,
                  public MessageUi,
                  public Dialogs,
                  public PlantView,
                  public SessionControl,
                  private StartupView {
  Q_OBJECT

 public:
  // The configuration gives the service mailbox and the resource file of the About window.
  TMainForm(SharedState& state, const StationConfig& config, StationActions actions,
            const Clock& clock, PowerOf power, QWidget* parent = nullptr);
  ~TMainForm() override;

  // The screen as the link and the storage see it.
  StationUi Ui();
  // The settings page's host fields, filled by the Wi-Fi module search.
  ModuleFields& HostFields();

  // MainPageFrame's page with the settings and the inverter list (the home page is 0).
  static constexpr int kSetupPage = 1;

  // Messages, boxes and questions.
  void AddStatusLog(const QString& line, LogColour colour = LogColour::Normal) override;
  void ReplaceLastStatusLog(const QString& line, LogColour colour) override;
  void AddGroupLog(const QString& line, LogColour colour = LogColour::Normal,
                   bool replaceLast = false) override;
  void ClearGroupLog() override;
  void ShowGroupConnected(bool connected) override;
  void ShowBox(const QString& caption, const QString& text, BoxIcon icon) override;
  bool AskYesNo(const QString& caption, const QString& text, bool defaultYes = false) override;
  void SetBusyCursor(bool busy) override;
  // Grid and panels. An answer's tile is repainted within a frame (InverterGrid::kFrameMs);
  // the panels, the chart badge and the fault list follow within kPanelDelayMs, once for all
  // the answers in between.
  static constexpr int kPanelDelayMs = PanelRefresh::kDelayMs;
  void RefreshSingle(int slot) override;
  void ShowPlantSummary() override;
  void GetDetailListSelectionInfo() override;
  void SetListFault() override;
  void SetList() override;
  void SetListClear() override;
  void ClearGridSelection() override;
  void ShowFirstPage() override;
  void ShowOptionBoxes() override;
  // The health view, its tab's caption and the tiles' marks follow the station's judgement.
  void ShowHealth(const PlantHealthSnapshot& health) override;
  // Session.
  void DisconnectModem() override;
  void RequestClose() override;

  // Shows the settings in the setup page's fields and the inverter list.
  void SetMainForm();
  // The start-up picture: the first show hides it, and destroys it once the plant is shown.
  void SetSplash(std::unique_ptr<QWidget> splash) { splash_ = std::move(splash); }

  // Runs the station's start-up once, when the window is first shown (also callable
  // directly). A system database that cannot be read ends it with a box naming the error
  // (StartFailed: the station ends).
  void FormFirstShow();
  // The end asked for by the system (logout, shutdown, SIGTERM/SIGINT): the exit saves run
  // without a question, and closing the window afterwards asks nothing either.
  void ExitWithoutQuestion();
  bool StartFailed() const { return startFailed_; }
  // The installation's title: the stored SysTitle, which the window's caption, the tray icon
  // and the exit question all show. The generic edition shows its own title where the store
  // still holds the maker's default (as the settings page's title field does on first show).
  QString SystemTitle() const;
  // The captions of the fixed controls in the current language, in one pass over the table.
  void IniUILanguage();
  // The window's selection (the selected inverter, its slot, the power bars' hand-over).
  const SelectionState& selection() const { return selection_; }
  // The energy list and About windows while open (OpenEnergyList, OpenAbout), else nullptr.
  TDetailForm* energyList() const { return reports_.energyList(); }
  TAboutBox* aboutBox() const { return reports_.aboutBox(); }

  // Captions of the table that are not widget texts (chart axis titles) are set through these.
  void RegisterCaption(const QString& name, std::function<void(const QString&)> setter);
  // Window state before the last minimise, restored when leaving the tray.
  Qt::WindowStates preWindowState = Qt::WindowNoState;
  // Exit by a menu entry (true) or by the close button (false).
  bool bExitSys = false;
  bool bFirstShow = true;

  QTabWidget* MainPageFrame = nullptr;
  InverterGrid* DetailList = nullptr;
  FirstRunNotice* lblFirstRun = nullptr;  // above the grid while the plant is not set up
  MainCharts* charts = nullptr;           // ChartDay and ChartMonth under the grid
  StatusPanels* panels = nullptr;
  FaultListPanel* faults = nullptr;
  QTabWidget* tabStatusLog = nullptr;  // status log tab
  LogPane* MemoStatus = nullptr;
  HealthView* healthView = nullptr;  // beside the status log
  SettingsPage* settings = nullptr;
  InverterListPage* inverterList = nullptr;
  QTabWidget* tabGroupLog = nullptr;  // group log tab
  LogPane* redtGroup = nullptr;
  // The floating control and debug panels.
  ServicePanels* servicePanels = nullptr;
  ToolBar* toolBar = nullptr;
  ConnectingPanel* pnlConnecting = nullptr;
  TrayIcon* tray = nullptr;

 public slots:
  // Tool bar and menus. "Generating List" opens the energy list for the current year and
  // month, or brings the open one up to date; "About System..." opens the About window
  // unless it is already open.
  void OpenEnergyList();
  void OpenAbout();
  void EmailToUs();
  void ExitByMenu();
  // Into the notification area and back.
  void HideToTray();
  void LeaveTray();
  // A viewer: the station recorded another cycle. The settings, the status list and the
  // totals are read again, the grid, the charts and an open energy list follow. False when
  // the settings could not be read (said in the status log).
  bool RefreshFromStation();

 signals:
  // The chart subject (plant or selected inverter) changed: the charts reload for today.
  void chartSubjectChanged();
  void chartWindowRequested();
  // A tab strip of the window was clicked (the day chart's date panel hides).
  void tabStripClicked();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void minimiseClicked() override;
  void closeClicked() override;
  // Whether the desktop has a notification area.
  virtual bool TrayAvailable() const;

 private:
  // The start-up's steps (RunStartup).
  void BeforeLoad() override;
  void LoadFailed(const QString& error) override;
  void SettingsLoaded() override;
  void ShowFirstRun() override;
  void ShowPlant() override;
  void ShowMissingSetting() override;
  void PlantStarted() override;
  void ListSerialPorts();
  void followSerialPorts(int page);
  void applyEditionTitles();
  // The caption, its label and the tray icon follow SystemTitle.
  void showSystemTitle();
  // The first-run guidance follows the inverter list and the language.
  void refreshFirstRunNotice();
  // The option asks for the tray and the desktop has one (said once in the status log if not).
  bool useTray(bool option);

  SelectionState selection_;
  std::unique_ptr<SettingsHostFields> hostFields_;
  CaptionSetters captionSetters_;
  const QString serviceMail_;
  bool noTrayLogged_ = false;
  std::unique_ptr<QWidget> splash_;
  SharedState& state_;
  StationActions actions_;
  const Clock& clock_;
  QTimer portTimer_;
  PanelRefresh* panelRefresh_ = nullptr;
  ReportWindows reports_;
  ExitSequence exit_;
  bool startFailed_ = false;
};

}  // namespace qzm
