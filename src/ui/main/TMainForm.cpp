#include "TMainForm.h"

#include "station/Startup.h"
#include "ui/charts/MainCharts.h"

#include "BoxButtons.h"
#include "ConnectingPanel.h"
#include "FaultList.h"
#include "FirstRunNotice.h"
#include "HealthView.h"
#include "InverterGrid.h"
#include "InverterListPage.h"
#include "LogPane.h"
#include "PanelStyle.h"
#include "PortLamp.h"
#include "ServicePanels.h"
#include "SettingsHostFields.h"
#include "SettingsPage.h"
#include "StatusPanels.h"
#include "TabRelayoutGate.h"
#include "ToolBar.h"
#include "TrayIcon.h"
#include "core/Texts.h"
#include "core/health/HealthWords.h"
#include "ui/frame/CaptionButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace qzm {

namespace {

#ifdef QZM_BRANDED
// Fixed at compile time by QZM_BRANDED. The code below tests it with ordinary conditions, so the
// texts of both editions are compiled in either build.
constexpr bool kBranded = true;
#else
constexpr bool kBranded = false;
#endif

const QString kGenericTitle = QStringLiteral("Power Monitoring System");
const QString kBrandedTitle = QStringLiteral("Orvenna Monitoring System");

// The titles a store holds before anyone set one: the maker's default of a new system
// database and the one an empty title reads as.
bool IsMakersDefaultTitle(const QString& title) {
  const QString t = title.trimmed().toUpper();
  return t == kBrandedTitle.toUpper() ||
         t == QStringLiteral("Orvenna Electric Power Monitoring System").toUpper();
}

// The main window's frame: darker accent, thin top strip, wider bottom strip, a minimise
// button, and no Esc (the window's keys belong to the control panel).
FrameLook MainFrameLook() {
  FrameLook look;
  look.accent = QColor(0, 128, 192);
  look.side = 3;
  look.top = 2;
  look.bottom = 4;
  look.minimiseButton = true;
  look.closeOnEscape = false;
  return look;
}

}  // namespace

TMainForm::TMainForm(SharedState& state, const StationConfig& config, StationActions actions,
                     const Clock& clock, PowerOf power, QWidget* parent)
    : BorderlessWindow(MainFrameLook(), parent),
      serviceMail_(config.serviceMail),
      state_(state),
      actions_(actions),
      clock_(clock),
      reports_(state, clock, config.installation.ResDllFileName, this),
      exit_(actions.session) {
  setObjectName(QStringLiteral("MainForm"));
  setMinimumSize(1000, 600);

  pnlConnecting = new ConnectingPanel(this);
  toolBar = new ToolBar(state_, *pnlConnecting, body());
  addMoveHandle(toolBar);
  MainPageFrame = new QTabWidget(body());
  MainPageFrame->setObjectName(QStringLiteral("MainPageFrame"));

  // Home page: tiles on the left, panels, faults and the status log on the right.
  auto* home = new QWidget;
  home->setStyleSheet(DarkPanelSheet(QStringLiteral("* { background: rgb(128,128,128); }")));
  DetailList = new InverterGrid(state_, selection_, actions_.link, actions_.commands, power, home);
  lblFirstRun = new FirstRunNotice(state_, home);
  panels = new StatusPanels(state_, selection_, power, home);
  panels->CurrencySymbol = QLocale::system().currencySymbol();
  // A C/POSIX locale has no currency: income still needs a sign in front of it.
  if (panels->CurrencySymbol.trimmed().isEmpty()) panels->CurrencySymbol = QStringLiteral("$");
  faults = new FaultListPanel(state_, home);
  charts = new MainCharts(
      state_, clock_, *this, *this, [this] { return actions_.reads.history(); },
      selection_.CurSelMIID, home);
  tabStatusLog = new QTabWidget(home);
  tabStatusLog->setObjectName(QStringLiteral("RzPageControl4"));
  MemoStatus = new LogPane(state_, LogPane::kStatusLog);
  tabStatusLog->addTab(MemoStatus, QString());
  healthView = new HealthView(state_);
  tabStatusLog->addTab(healthView, QString());
  auto* lower = new QHBoxLayout;
  lower->addWidget(faults, 0);
  lower->addWidget(tabStatusLog, 1);
  auto* right = new QVBoxLayout;
  right->setContentsMargins(0, 0, 0, 0);
  right->addWidget(panels);
  right->addLayout(lower, 1);
  auto* rightBox = new QWidget(home);
  rightBox->setStyleSheet(DarkPanelSheet(QStringLiteral("* { background: rgb(42,42,42); }")));
  rightBox->setLayout(right);
  auto* homeLayout = new QHBoxLayout(home);
  homeLayout->setContentsMargins(0, 0, 0, 0);
  homeLayout->setSpacing(0);
  auto* left = new QVBoxLayout;
  left->setContentsMargins(0, 0, 0, 0);
  left->setSpacing(0);
  // The first-run guidance shares the grid's part of the column, the charts keep theirs.
  auto* gridArea = new QVBoxLayout;
  gridArea->setSpacing(0);
  gridArea->addWidget(lblFirstRun);
  gridArea->addWidget(DetailList, 1);
  left->addLayout(gridArea, 3);
  left->addWidget(charts, 2);
  homeLayout->addLayout(left, 1);
  homeLayout->addWidget(rightBox, 1);
  MainPageFrame->addTab(home, QString());

  // Setup page: settings and inverter list side by side, the group log below.
  auto* setup = new QWidget;
  settings = new SettingsPage(state_, actions_.setup, *this, *this, setup);
  inverterList = new InverterListPage(state_, actions_.link, actions_.setup, *this, *this, setup);
  inverterList->setPortList(settings->cmbPortList);
  tabGroupLog = new QTabWidget(setup);
  tabGroupLog->setObjectName(QStringLiteral("RzPageControl7"));
  redtGroup = new LogPane(state_, LogPane::kGroupLog);
  tabGroupLog->addTab(redtGroup, QString());
  redtGroup->ShowNotConnected(true);
  auto* top = new QHBoxLayout;
  top->addWidget(settings, 1);
  top->addWidget(inverterList, 1);
  auto* setupLayout = new QVBoxLayout(setup);
  setupLayout->addLayout(top, 3);
  setupLayout->addWidget(tabGroupLog, 1);
  MainPageFrame->addTab(setup, QString());

  auto* layout = new QVBoxLayout(body());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolBar);
  layout->addWidget(MainPageFrame, 1);
  pnlConnecting->SetCovered({body()});

  tray = new TrayIcon(QIcon(imgLogo->pixmap()), this);
  toolBar->menuEmailUs->setEnabled(!serviceMail_.isEmpty());

  connect(toolBar->iPortStatus, &PortLamp::doubleClicked, this,
          [this] { actions_.link.lampDoubleClick(); });
  connect(toolBar->menuConnect, &QAction::triggered, this, [this] { actions_.link.menuConnect(); });
  connect(toolBar->menuDisconnect, &QAction::triggered, this,
          [this] { actions_.link.menuDisconnect(); });
  connect(toolBar->btnSystemPatrol, &QPushButton::clicked, this,
          [this] { actions_.link.patrolButton(); });
  connect(toolBar->btnkWhList, &QPushButton::clicked, this, &TMainForm::OpenEnergyList);
  connect(toolBar->menuEmailUs, &QAction::triggered, this, &TMainForm::EmailToUs);
  connect(toolBar->menuAbout, &QAction::triggered, this, &TMainForm::OpenAbout);
  connect(toolBar->menuExit, &QAction::triggered, this, &TMainForm::ExitByMenu);
  connect(tray, &TrayIcon::showRequested, this, &TMainForm::LeaveTray);
  connect(tray, &TrayIcon::aboutRequested, this, &TMainForm::OpenAbout);
  connect(tray, &TrayIcon::exitRequested, this, &TMainForm::ExitByMenu);
  DetailList->viewport()->installEventFilter(this);
  for (QTabWidget* pages : findChildren<QTabWidget*>()) {
    connect(pages, &QTabWidget::tabBarClicked, this, &TMainForm::tabStripClicked);
    new TabRelayoutGate(pages);  // a refreshed figure does not repaint every page around it
  }

  panelRefresh_ = new PanelRefresh(*panels, *faults, this);
  // A click is answered at once; only the link's stream of answers is coalesced.
  connect(DetailList, &InverterGrid::selectionInfoNeeded, panelRefresh_,
          &PanelRefresh::ShowSelection);
  connect(DetailList, &InverterGrid::chartSubjectChanged, this, &TMainForm::chartSubjectChanged);
  connect(DetailList, &InverterGrid::chartWindowRequested, this, &TMainForm::chartWindowRequested);
  connect(DetailList, &InverterGrid::detailMenuRequested, charts, &MainCharts::ShowDetailMenu);
  connect(this, &TMainForm::chartSubjectChanged, charts, &MainCharts::ChartSubjectChanged);
  connect(this, &TMainForm::chartWindowRequested, charts, &MainCharts::OpenChartWindow);
  connect(settings, &SettingsPage::settingsApplied, this, [this] {
    showSystemTitle();
    IniUILanguage();
    charts->SettingsSaved();
    panelRefresh_->ShowSummary();
    panelRefresh_->ShowFaults();
  });
  connect(settings, &SettingsPage::saveAndConnectRequested, inverterList,
          &InverterListPage::btnSaveConnectClick);
  hostFields_ = std::make_unique<SettingsHostFields>(*settings);

  // The control and debug panels: floating, hidden until a gesture opens them.
  ServicePanels::Hooks hooks;
  // A slot chosen on the control panel is a selection like a tile click's: the charts follow.
  hooks.selectSlot = [this](int slot) {
    DetailList->SetListSelect(slot);
    charts->FollowSelection();
  };
  hooks.refreshTile = [this](int slot) { DetailList->RefreshSingle(slot); };
  reports_.healthOf = [this] {
    EnergyHealthByID byId;
    const PlantHealthSnapshot& h = healthView->last();
    if (!h.judged) return byId;
    for (const InverterHealth& i : h.inverters)
      byId.insert(i.id, {HealthClassText(state_, i.cls),
                         i.judgedDays > 0 ? std::optional<double>(i.ratio) : std::nullopt});
    return byId;
  };
  // A row of the health view selects its inverter as a tile click does.
  connect(healthView, &HealthView::inverterChosen, this, [this](int slot) {
    DetailList->SetListSelect(slot);
    charts->FollowSelection();
    panelRefresh_->ShowSelection();
  });
  hooks.settingsPageActive = [this] { return MainPageFrame->currentIndex() == kSetupPage; };
  servicePanels = new ServicePanels(state_, selection_, actions_.commands, actions_.debug, *this,
                                    *this, this, hooks);
  servicePanels->SetModemIdField(inverterList->edtModemID);
  connect(panels, &StatusPanels::powerBarsMoved, servicePanels->control, &ControlPanel::MoveBars);
  connect(panels, &StatusPanels::selectionCaption, servicePanels->control,
          &ControlPanel::SetSelectionCaption);
  // Serial adapters come and go: the port list follows every 5 seconds while the setup page,
  // where a port is chosen, is shown, and at once when it comes up. Listing them reads every
  // tty in sysfs, 10-15 ms of this thread that would hold the home page up every 5 seconds.
  portTimer_.setInterval(5000);
  connect(&portTimer_, &QTimer::timeout, this, &TMainForm::ListSerialPorts);
  connect(MainPageFrame, &QTabWidget::currentChanged, this, &TMainForm::followSerialPorts);
  IniUILanguage();
  showSystemTitle();
}

QString TMainForm::SystemTitle() const {
  const QString title = state_.SysTitle.trimmed();
  if (title.isEmpty()) return kBranded ? kBrandedTitle : kGenericTitle;
  if (!kBranded && IsMakersDefaultTitle(title)) return kGenericTitle;
  return title;
}

void TMainForm::showSystemTitle() {
  const QString title = SystemTitle();
  setWindowTitle(title);
  tray->SetTitle(title);
}

// Defined here, not in the header, because destroying hostFields_ needs the complete
// SettingsHostFields type, which the header only declares.
TMainForm::~TMainForm() = default;

StationUi TMainForm::Ui() {
  return {*this, *this, *charts, *servicePanels, *toolBar, *this};
}

ModuleFields& TMainForm::HostFields() {
  return *hostFields_;
}

void TMainForm::IniUILanguage() {
  ApplyCaptions(*this, MainCaptionTable(), state_, captionSetters_);
  toolBar->IniUILanguage();
  if (faults) faults->SetHeaderTexts();
  if (inverterList) inverterList->SetHeaderTexts();
  if (healthView) ShowHealth(healthView->last());
  // The panels' words ("Status:", "Patrolling?", the fault list's tab) follow at once.
  if (!bFirstShow) {
    GetDetailListSelectionInfo();
    SetListFault();
  }
  if (servicePanels) servicePanels->IniUILanguage();
  if (charts) charts->IniUILanguage();
  refreshFirstRunNotice();
}

void TMainForm::refreshFirstRunNotice() {
  // Before the first show the settings are not loaded yet: nothing to say about the plant.
  if (!bFirstShow) lblFirstRun->Refresh(MainPageFrame->tabText(1));
}

// The whole caption table is applied again at once, so the new setter gets its text without
// waiting for a change of language. Each registration therefore costs a full pass.
void TMainForm::RegisterCaption(const QString& name, std::function<void(const QString&)> setter) {
  captionSetters_.insert(name, std::move(setter));
  IniUILanguage();
}

// --- tool bar, menus and tray ---

// "Generating List": the energy list for the current year and month, or the open one
// brought up to date.
void TMainForm::OpenEnergyList() {
  reports_.OpenEnergyList(actions_.reads.energySource());
}

// "About System...": the About window unless it is already open.
void TMainForm::OpenAbout() {
  reports_.OpenAbout();
}

void TMainForm::EmailToUs() {
  if (!serviceMail_.isEmpty())
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + serviceMail_));
}

void TMainForm::ExitByMenu() {
  RequestClose();
}

bool TMainForm::TrayAvailable() const {
  return QSystemTrayIcon::isSystemTrayAvailable();
}

bool TMainForm::useTray(bool option) {
  if (!option) return false;
  if (TrayAvailable()) return true;
  if (!noTrayLogged_) {
    noTrayLogged_ = true;
    AddStatusLog(LangText(state_, Txt::NoTray));
  }
  return false;
}

// The icon appears before the window goes, and LeaveTray shows the window before it removes the
// icon, so the user has one of the two to return by at every moment.
void TMainForm::HideToTray() {
  tray->Show();
  hide();
}

// The state is set before show() so that a maximised window comes back maximised. changeEvent and
// resizeEvent do not store a minimised state, otherwise the window would return minimised.
void TMainForm::LeaveTray() {
  setWindowState(preWindowState);
  show();
  tray->Hide();
}

void TMainForm::minimiseClicked() {
  if (useTray(state_.bMinimizeToTray)) {
    imgMin->setLook(CaptionButton::Look::Normal);
    HideToTray();
    return;
  }
  showMinimized();
}

// With bExitSys false, closeEvent may send the window to the tray instead of ending the run;
// RequestClose sets it to true to rule that out.
void TMainForm::closeClicked() {
  bExitSys = false;
  close();
}

// A mouse move over the inverter grid puts minimise and maximise back to their normal picture.
bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DetailList->viewport() && event->type() == QEvent::MouseMove) {
    imgMin->setLook(CaptionButton::Look::Normal);
    imgMax->setLook(CaptionButton::Look::Normal);
  }
  // The move is only observed here; whether the event is consumed is left to the base class.
  return BorderlessWindow::eventFilter(watched, event);
}

void TMainForm::changeEvent(QEvent* event) {
  BorderlessWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  // This also catches a minimise that did not come from the window's own button, such as one from
  // the task bar. The visibility test keeps a window that is already hidden from being sent to the
  // tray again.
  if (!(windowState() & Qt::WindowMinimized))
    preWindowState = windowState();
  else if (isVisible() && useTray(state_.bMinimizeToTray))
    HideToTray();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  BorderlessWindow::resizeEvent(event);
  if (!(windowState() & Qt::WindowMinimized)) preWindowState = windowState();
}

// --- logs, boxes and questions ---

void TMainForm::AddStatusLog(const QString& line, LogColour colour) {
  MemoStatus->AddLine(line, colour);
}

// Whatever line is last gets removed, so the caller must be sure that no other message was added
// since the line it means to replace.
void TMainForm::ReplaceLastStatusLog(const QString& line, LogColour colour) {
  MemoStatus->DeleteLastLine();
  AddStatusLog(line, colour);
}

void TMainForm::AddGroupLog(const QString& line, LogColour colour, bool replaceLast) {
  if (replaceLast) redtGroup->DeleteLastLine();
  redtGroup->AddLine(line, colour);
}

void TMainForm::ClearGridSelection() {
  DetailList->ClearSelection();
  charts->FollowSelection();
}

void TMainForm::ShowFirstPage() {
  MainPageFrame->setCurrentIndex(0);
}

void TMainForm::ClearGroupLog() {
  redtGroup->ClearLog();
}

void TMainForm::ShowGroupConnected(bool connected) {
  redtGroup->ShowNotConnected(!connected);
}

void TMainForm::ShowBox(const QString& caption, const QString& text, BoxIcon icon) {
  // The array is indexed by the value of BoxIcon, so its entries must stay in the order of that
  // enumeration: value 0 gives Information and value 3 gives Question. A new enumerator needs an
  // entry here too.
  const QMessageBox::Icon icons[] = {QMessageBox::Information, QMessageBox::Warning,
                                     QMessageBox::Critical, QMessageBox::Question};
  QMessageBox box(icons[static_cast<int>(icon)], caption, text, QMessageBox::Ok, this);
  TranslateBoxButtons(box, state_);
  // exec() runs its own event loop, so timers and other events are still handled while the box is
  // open, and the caller's state may have changed when it returns.
  box.exec();
}

bool TMainForm::AskYesNo(const QString& caption, const QString& text, bool defaultYes) {
  QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, this);
  box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
  TranslateBoxButtons(box, state_);
  // Anything other than Yes, including dismissing the box, counts as No.
  return box.exec() == QMessageBox::Yes;
}

// Qt keeps override cursors on a stack, so each call with true needs its own call with false:
// after two with true, a single false still leaves the wait cursor showing.
void TMainForm::SetBusyCursor(bool busy) {
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

// --- screen routines ---

void TMainForm::RefreshSingle(int slot) {
  // MaxInverterNum itself is still accepted; a slot above it is dropped without repainting a tile
  // or requesting a panel refresh.
  if (slot > state_.MaxInverterNum) return;
  DetailList->RefreshSingle(slot);
  panelRefresh_->RequestSelection();
}

// This and the next two methods use the Request calls of PanelRefresh, which gather a burst of
// answers into one update. Code here that needs the result on screen at once uses the Show calls
// instead.
void TMainForm::ShowPlantSummary() {
  panelRefresh_->RequestSummary();
}
void TMainForm::GetDetailListSelectionInfo() {
  panelRefresh_->RequestSelection();
}
void TMainForm::SetListFault() {
  panelRefresh_->RequestFaults();
}

void TMainForm::SetList() {
  DetailList->SetList();
  refreshFirstRunNotice();
  SetListFault();  // the fault list's tab stops asking for the setup once a list is saved
}
void TMainForm::SetListClear() {
  DetailList->SetListClear(state_.MaxInverterNum);
  refreshFirstRunNotice();
}

void TMainForm::ShowHealth(const PlantHealthSnapshot& health) {
  healthView->ShowHealth(health);
  tabStatusLog->setTabText(tabStatusLog->indexOf(healthView), healthView->Caption());
  DetailList->SetHealth(health);
}

void TMainForm::ShowOptionBoxes() {
  settings->ShowOptions();
}

// --- session ---

void TMainForm::DisconnectModem() {
  actions_.link.disconnect();  // also ends the attempts to connect
}

void TMainForm::RequestClose() {
  // close() runs closeEvent before it returns, and closeEvent reads this flag, so it has to be set
  // first. It makes the request skip the close-to-tray option.
  bExitSys = true;
  close();
  bExitSys = false;  // still here: the exit question was answered No
}

bool TMainForm::RefreshFromStation() {
  if (bFirstShow || startFailed_) return false;
  if (!actions_.session.loadSettings()) {
    AddStatusLog(actions_.session.loadError(), LogColour::Red);
    return false;
  }
  panels->ShowInitialTotals();
  showSystemTitle();
  SetList();
  emit chartSubjectChanged();
  reports_.ReloadEnergyList();
  return true;
}

// --- first show ---

void TMainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormFirstShow();
}

void TMainForm::FormFirstShow() {
  if (!bFirstShow) return;
  bFirstShow = false;

  ListSerialPorts();  // the stored port is selected from it when the settings are loaded
  if (MainPageFrame->currentIndex() == kSetupPage) portTimer_.start();
  DetailList->GridCellWidth = 75;
  DetailList->GridCellHeight = 125;
  faults->SetHeaderTexts();
  inverterList->SetHeaderTexts();

  if (!RunStartup(actions_, state_, *this, *this)) return;
  applyEditionTitles();
  DetailList->bShown = true;
  panels->ShowBlock(false, StatusPanels::kHeightFirstShow);
  refreshFirstRunNotice();
}

// --- the start-up's steps as the window shows them ---

void TMainForm::BeforeLoad() {
  // Cleared before the load, not after: what the load finds wrong with the stored files stays
  // in view above the start-up lines.
  MemoStatus->ClearLog();
}

void TMainForm::LoadFailed(const QString& error) {
  // The start-up picture goes before the box opens, since the box waits for an answer and must not
  // be covered.
  if (splash_) splash_->hide();
  splash_.reset();
  ShowBox(QStringLiteral("Error"), error, BoxIcon::Error);
  exit_.StartFailed();  // the station ends here
  startFailed_ = true;
}

void TMainForm::SettingsLoaded() {
  panels->ShowInitialTotals();
  settings->ShowOptions();
  // The captions are applied again because the language is known only now that the settings are
  // loaded. bFirstShow is already false, so this pass also requests the panels and the fault list.
  IniUILanguage();
  panelRefresh_->ShowFaults();
}

void TMainForm::ShowFirstRun() {
  if (splash_) {
    splash_->hide();  // stays hidden for the whole first run
    // The picture is hidden but not destroyed here, so the normal cursor, which its destruction
    // would bring back, is restored by hand.
    QApplication::restoreOverrideCursor();
  }
  MainPageFrame->setCurrentIndex(0);
}

void TMainForm::ShowPlant() {
  MainPageFrame->setCurrentIndex(0);
  if (splash_) splash_->show();
  // The setup page and window title are filled first, then the grid and the fault list, all while
  // the start-up picture is still up.
  SetMainForm();
  SetList();
  panelRefresh_->ShowFaults();
  if (splash_) {
    splash_->hide();
    splash_.reset();  // restores the normal cursor
  }
}

void TMainForm::ShowMissingSetting() {
  MainPageFrame->setCurrentIndex(kSetupPage);
}

void TMainForm::PlantStarted() {
  // The selection is cleared first, so that the panels and the charts updated after it start from
  // a plant without a selected inverter.
  DetailList->ClearSelection();
  panelRefresh_->ShowSelection();
  emit chartSubjectChanged();
}

void TMainForm::followSerialPorts(int page) {
  if (bFirstShow) return;  // the first show lists them
  if (page != kSetupPage) {
    portTimer_.stop();
  } else if (!portTimer_.isActive()) {
    ListSerialPorts();
    portTimer_.start();
  }
}

void TMainForm::ListSerialPorts() {
  QStringList ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) ports << info.portName();
  // Sorting makes the list independent of the order in which the system reports the ports. It
  // compares text, not numbers, so COM10 comes before COM2.
  ports.sort();
  settings->SetPortList(ports);
}

void TMainForm::SetMainForm() {
  panelRefresh_->ShowSelection();
  showSystemTitle();
  settings->SetMainForm();
  inverterList->edtModemID->setText(state_.ModemID);
  inverterList->FillFromInverterTable();
}

void TMainForm::applyEditionTitles() {
  showSystemTitle();
  if (kBranded) return;
  // The title field offers what the window already shows, so a first save stores it.
  if (IsMakersDefaultTitle(settings->edtSystemTitle->text()))
    settings->edtSystemTitle->setText(kGenericTitle);
  if (settings->edtCompanyName->text().trimmed().toUpper() ==
      QStringLiteral("ORVENNA ENERGY TECHNOLOGY CO., LTD."))
    settings->edtCompanyName->setText(QStringLiteral("Solar Energy System For ZEL"));
}

// --- exit ---

void TMainForm::ExitWithoutQuestion() {
  exit_.WithoutQuestion();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (exit_.Done()) {
    tray->Hide();
    event->accept();
    return;
  }
  if (!bExitSys && useTray(state_.bCloseToTray)) {
    event->ignore();
    HideToTray();
    return;
  }
  const QString question =
      LangText(state_, Txt::AskExit) + QStringLiteral("[") + SystemTitle() + QStringLiteral("]?");
  switch (exit_.Close([&] {
    return AskYesNo(LangText(state_, Txt::Confirm) + QStringLiteral("?"), question, false);
  })) {
    case ExitSequence::Step::Stay:
      event->ignore();
      return;
    case ExitSequence::Step::AfterTheSave:
      // The exit comes back once the save has finished.
      event->ignore();
      QTimer::singleShot(20, this, [this] { close(); });
      return;
    case ExitSequence::Step::Close:
      break;
  }
  tray->Hide();
  event->accept();
  // Closed from the tray: no visible window is left whose closing would end the run.
  if (isHidden()) QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

}  // namespace qzm
