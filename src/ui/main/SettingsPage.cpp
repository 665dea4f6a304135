#include "SettingsPage.h"

#include "core/Conversions.h"
#include "core/Language.h"
#include "core/NumberText.h"
#include "core/SettingsForm.h"
#include "core/Texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace qzm {

namespace {

QLineEdit* edit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  // The limit holds for setText as well as for typing, so a longer stored text is cut when it is
  // shown.
  e->setMaxLength(255);
  return e;
}

QComboBox* list(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  return c;
}

QCheckBox* check(QWidget* parent, const char* name) {
  auto* c = new QCheckBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  return c;
}

// The layout must stay a QFormLayout: the constructor and ShowProtocolGroups cast layout() to that
// type without a check.
QWidget* group(QWidget* parent, const char* name) {
  auto* w = new QWidget(parent);
  w->setObjectName(QString::fromLatin1(name));
  auto* form = new QFormLayout(w);
  form->setContentsMargins(0, 0, 0, 0);
  return w;
}

}  // namespace

// The label starts without text and as a child of the page; adding it to a group's form later
// moves it under that group. IniUILanguage supplies the wording.
QLabel* SettingsPage::caption(const char* name, QWidget* buddy) {
  auto* l = new QLabel(this);
  // The wording's "&" marks the accelerator of the field beside it.
  if (buddy) l->setBuddy(buddy);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

SettingsPage::SettingsPage(SharedState& state, SetupActions& setup, MessageUi& ui, Dialogs& dialogs,
                           QWidget* parent)
    : QWidget(parent), state_(state), setup_(setup), ui_(ui), dialogs_(dialogs) {
  tabSettings = new QTabWidget(this);
  tabSettings->setObjectName(QStringLiteral("RzPageControl5"));
  auto* page = new QWidget;
  tabSettings->addTab(page, QString());

  edtCompanyName = edit(page, "edtCompanyName");
  edtCompanyName->setText(QStringLiteral("ORVENNA ENERGY TECHNOLOGY CO., LTD."));
  edtSystemTitle = edit(page, "edtSystemTitle");
  edtSystemTitle->setText(QStringLiteral("Orvenna Monitoring System"));
  edtSellPrice = edit(page, "edtSellPrice");
  edtSellPrice->setText(QStringLiteral("0.5"));
  cmbAM = list(page, "cmbAM");
  cmbPM = list(page, "cmbPM");
  for (int h = 1; h <= 24; ++h) {
    cmbAM->addItem(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')));
    cmbPM->addItem(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')));
  }
  cmbAM->setCurrentIndex(-1);
  cmbPM->setCurrentIndex(-1);
  cmbLanguage = list(page, "cmbLanguage");
  cmbLanguage->addItems({QStringLiteral("System(系统)"), QStringLiteral("English(英语)"),
                         QStringLiteral("ZH_SC(简体中文)"), QStringLiteral("ZH_TC(繁體中文)")});
  chkMinimizeToTray = check(page, "CheckBox1");
  chkCloseToTray = check(page, "CheckBox2");
  chkAutoPatrol = check(page, "chkAutoPatrol");
  cmbProtocol = list(page, "cmbProtocol");
  cmbProtocol->addItems({QStringLiteral("Serial Port(串口)"), QStringLiteral("UDP"),
                         QStringLiteral("TCP/IP Client")});
  cmbProtocol->setCurrentIndex(-1);

  pnlComPort = group(page, "pnlComPort");
  cmbPortList = list(pnlComPort, "cmbPortList");
  // A pty, a "/dev/serial/by-id/" link or an adapter plugged in later is not listed by the
  // system: its path is typed. Typing adds nothing to the list.
  cmbPortList->setEditable(true);
  cmbPortList->setInsertPolicy(QComboBox::NoInsert);
  static_cast<QFormLayout*>(pnlComPort->layout())
      ->addRow(caption("Label4", cmbPortList), cmbPortList);
  pnlModemHost = group(page, "pnlModemHost");
  edtHostIP = edit(pnlModemHost, "edtHostIP");
  edtHostPort = edit(pnlModemHost, "edtHostPort");
  btnSearchModem = new QPushButton(pnlModemHost);
  btnSearchModem->setObjectName(QStringLiteral("btnSearchModem"));
  // The search's outcome is shown where it was started: found, which of several, none.
  lblSearchOutcome = new QLabel(pnlModemHost);
  lblSearchOutcome->setObjectName(QStringLiteral("lblSearchOutcome"));
  lblSearchOutcome->setWordWrap(true);
  connect(btnSearchModem, &QPushButton::clicked, this, [this] {
    setup_.searchModule([label = QPointer<QLabel>(lblSearchOutcome)](const QString& words) {
      if (label) label->setText(words);
    });
  });
  auto* hostRow = new QHBoxLayout;
  hostRow->addWidget(edtHostIP, 1);
  hostRow->addWidget(btnSearchModem);
  hostRow->addWidget(lblSearchOutcome, 1);
  static_cast<QFormLayout*>(pnlModemHost->layout())
      ->addRow(caption("lblHostIP", edtHostIP), hostRow);
  static_cast<QFormLayout*>(pnlModemHost->layout())
      ->addRow(caption("lblHostPort", edtHostPort), edtHostPort);
  pnlLocalHost = group(page, "pnlLocalHost");
  edtLocalHostPort = edit(pnlLocalHost, "edtLocalHostPort");
  static_cast<QFormLayout*>(pnlLocalHost->layout())
      ->addRow(caption("lblLocalHostPort", edtLocalHostPort), edtLocalHostPort);
  // UDP modules mostly answer from the port they listen on; a box says whether the two port
  // fields are kept equal, so different ports can be entered and what is saved is what shows.
  chkSamePorts = check(pnlLocalHost, "chkSamePorts");
  static_cast<QFormLayout*>(pnlLocalHost->layout())->addRow(chkSamePorts);
  for (QWidget* g : {pnlComPort, pnlModemHost, pnlLocalHost}) g->hide();

  pnlButtons = new QWidget(page);
  pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
  auto* buttons = new QHBoxLayout(pnlButtons);
  buttons->setContentsMargins(0, 0, 0, 0);
  btnSaveTitle = new QPushButton(pnlButtons);
  btnSaveTitle->setObjectName(QStringLiteral("btnSaveTitle"));
  btnCancel = new QPushButton(pnlButtons);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  // Initialising empties the settings and the whole history, so it stands apart from the save.
  btnIniSystem = new QPushButton(pnlButtons);
  btnIniSystem->setObjectName(QStringLiteral("btnIniSystem"));
  buttons->addWidget(btnSaveTitle);
  buttons->addWidget(btnCancel);
  buttons->addStretch(1);
  buttons->addWidget(btnIniSystem);

  auto* hours = new QHBoxLayout;
  hours->addWidget(cmbAM);
  hours->addWidget(caption("lblAM"));
  hours->addWidget(cmbPM);
  hours->addWidget(caption("lblPM"));
  hours->addStretch(1);

  auto* form = new QFormLayout;
  form->addRow(caption("Label20", edtCompanyName), edtCompanyName);
  form->addRow(caption("Label21", edtSystemTitle), edtSystemTitle);
  form->addRow(caption("Label13", edtSellPrice), edtSellPrice);
  form->addRow(caption("Label8", cmbAM), hours);
  form->addRow(caption("lblLanguage", cmbLanguage), cmbLanguage);
  form->addRow(chkMinimizeToTray);
  form->addRow(chkCloseToTray);
  form->addRow(chkAutoPatrol);
  form->addRow(caption("lblProtocol", cmbProtocol), cmbProtocol);

  // Groups stack 10 pixels apart; hidden ones take no room.
  forms_ = {form};
  for (QWidget* g : {pnlComPort, pnlModemHost, pnlLocalHost})
    forms_ << static_cast<QFormLayout*>(g->layout());
  // A nested form would take its parent's spacing, a group's the style's: one for all.
  for (QFormLayout* f : forms_) f->setHorizontalSpacing(8);
  auto* column = new QVBoxLayout(page);
  column->setSpacing(10);
  column->addLayout(form);
  column->addWidget(pnlComPort);
  column->addWidget(pnlModemHost);
  column->addWidget(pnlLocalHost);
  column->addWidget(pnlButtons);
  column->addStretch(1);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(tabSettings);

  connect(cmbProtocol, &QComboBox::activated, this, &SettingsPage::ShowProtocolGroups);
  // With the box ticked the two port fields are one: every keystroke, and every fill by the
  // page or the module search, goes to both, so no save can catch them apart.
  connect(edtHostPort, &QLineEdit::textChanged, this, [this] {
    if (mirrored()) edtLocalHostPort->setText(edtHostPort->text());
  });
  connect(edtLocalHostPort, &QLineEdit::textChanged, this, [this] {
    if (mirrored()) edtHostPort->setText(edtLocalHostPort->text());
  });
  // Ticking makes them one at once: the local port takes the modem's.
  connect(chkSamePorts, &QCheckBox::toggled, this, [this] {
    if (mirrored()) edtLocalHostPort->setText(edtHostPort->text());
  });
  connect(btnSaveTitle, &QPushButton::clicked, this, &SettingsPage::btnSaveTitleClick);
  connect(btnCancel, &QPushButton::clicked, this, &SettingsPage::btnCancelClick);
  connect(btnIniSystem, &QPushButton::clicked, this, [this] { setup_.initializeSystem(); });
  IniUILanguage();
}

// Can be called again after a change of language. The texts go in first, as the column width is
// measured from them.
void SettingsPage::IniUILanguage() {
  ApplyCaptions(*this, MainCaptionTable(), state_);
  alignCaptionColumns();
}

// Gives every caption the width of the widest one: with captions of 60, 85 and 40 pixels all three
// get at least 85. Captions in hidden groups count too, so the fields do not shift sideways when
// another transport is chosen.
void SettingsPage::alignCaptionColumns() {
  QList<QWidget*> captions;
  int width = 0;
  for (QFormLayout* f : forms_) {
    for (int r = 0; r < f->rowCount(); ++r) {
      QLayoutItem* item = f->itemAt(r, QFormLayout::LabelRole);
      // A check box added alone spans its row and leaves no label item, so such rows are passed
      // over.
      if (!item || !item->widget()) continue;
      captions << item->widget();
      width = std::max(width, item->widget()->sizeHint().width());
    }
  }
  for (QWidget* c : captions) c->setMinimumWidth(width);
}

// Takes the first match in the order the system lists its addresses; on a computer with several
// networks that need not be the one the modem is on.
QString SettingsPage::LocalIP() {
  for (const QHostAddress& a : QNetworkInterface::allAddresses())
    if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toString();
  return {};
}

void SettingsPage::SetPortList(const QStringList& ports) {
  // Ports that went away leave the list, new ones are appended; the rest keep their place.
  // The stored port stays listed, enumerated or not. Only the operator chooses: the field
  // keeps its text whatever the list does, so a new list chooses nothing and a chosen port
  // that went away stays what was chosen (the save says it is missing), never its neighbour.
  enumerated_ = ports;
  refreshPortItems();
}

void SettingsPage::refreshPortItems() {
  const QString chosen = cmbPortList->currentText();
  QStringList items = enumerated_;
  const QString stored = state_.ModemPort.trimmed();
  if (!stored.isEmpty() && !items.contains(stored)) items << stored;
  const QSignalBlocker quiet(cmbPortList);
  for (int i = cmbPortList->count() - 1; i >= 0; --i)
    if (!items.contains(cmbPortList->itemText(i))) cmbPortList->removeItem(i);
  for (const QString& port : items)
    if (cmbPortList->findText(port) < 0) cmbPortList->addItem(port);
  // The list is read again every few seconds: a path being typed keeps its cursor.
  if (cmbPortList->currentText() != chosen) showPort(chosen);
}

void SettingsPage::showPort(const QString& port) {
  const QSignalBlocker quiet(cmbPortList);
  cmbPortList->setCurrentIndex(port.isEmpty() ? -1 : cmbPortList->findText(port));
  cmbPortList->setEditText(port);
}

// The protocol is tested as well because the box keeps its tick while it is hidden for other
// transports.
bool SettingsPage::mirrored() const {
  return cmbProtocol->currentIndex() == ProtoUdp && chkSamePorts->isChecked();
}

void SettingsPage::ShowProtocolGroups(int protocol) {
  pnlComPort->setVisible(protocol == ProtoSerial);
  // Listening, the station still needs the modem's address: only it may connect.
  pnlModemHost->setVisible(protocol == ProtoUdp || protocol == ProtoTcpClient ||
                           protocol == ProtoTcpServer);
  static_cast<QFormLayout*>(pnlModemHost->layout())
      ->setRowVisible(edtHostPort, protocol != ProtoTcpServer);
  pnlLocalHost->setVisible(protocol == ProtoUdp || protocol == ProtoTcpServer);
  static_cast<QFormLayout*>(pnlLocalHost->layout())
      ->setRowVisible(chkSamePorts, protocol == ProtoUdp);
  if (protocol < ProtoSerial || protocol > ProtoTcpServer) return;
  // This computer's address is a guess for the modem's only where the modem is reached here.
  if (edtHostIP->text().isEmpty() && protocol != ProtoTcpServer) edtHostIP->setText(LocalIP());
  const bool hostPortWasEmpty = edtHostPort->text().isEmpty();
  if (hostPortWasEmpty) edtHostPort->setText(QStringLiteral("9982"));
  if (edtLocalHostPort->text().isEmpty() && (protocol != ProtoUdp || hostPortWasEmpty))
    edtLocalHostPort->setText(QStringLiteral("9982"));
  if (mirrored()) edtLocalHostPort->setText(edtHostPort->text());
}

void SettingsPage::SetMainForm() {
  const SettingsForm f = StoredSettings(state_);
  edtCompanyName->setText(f.CompanyName);
  edtSystemTitle->setText(f.SysTitle);
  edtSellPrice->setText(Written(static_cast<double>(f.SellPowerPrice) / 10000));
  // The server mode is not offered for a new choice, but a station set up with it shows it.
  if (f.Protocol == ProtoTcpServer && cmbProtocol->count() == ProtoTcpServer)
    cmbProtocol->addItem(QStringLiteral("TCP/IP Server"));
  cmbProtocol->setCurrentIndex(f.Protocol >= 0 && f.Protocol < cmbProtocol->count() ? f.Protocol
                                                                                    : -1);
  edtHostIP->setText(f.HostIP);
  // The box first: ticked from before, it would make the stored ports one.
  chkSamePorts->setChecked(f.HostPort == f.LocalHostPort);
  edtHostPort->setText(QString::number(f.HostPort));
  edtLocalHostPort->setText(QString::number(f.LocalHostPort));
  refreshPortItems();
  showPort(f.Protocol == ProtoSerial ? f.ModemPort.trimmed() : QString());
  ShowProtocolGroups(f.Protocol);
  ShowOptions();
}

void SettingsPage::ShowOptions() {
  cmbAM->setCurrentIndex(state_.DayChartFrom - 1);
  cmbPM->setCurrentIndex(state_.DayChartTo - 1);
  cmbLanguage->setCurrentIndex(state_.iLanguage);
  chkMinimizeToTray->setChecked(state_.bMinimizeToTray);
  chkCloseToTray->setChecked(state_.bCloseToTray);
  chkAutoPatrol->setChecked(state_.bAutoPatrol);
}

// Puts back only the two texts from memory; the other fields keep what was entered.
void SettingsPage::btnCancelClick() {
  edtCompanyName->setText(state_.CompanyName.trimmed());
  edtSystemTitle->setText(state_.SysTitle.trimmed());
}

bool SettingsPage::warn(int captionText, int text, QWidget* focus) {
  dialogs_.ShowBox(LangText(state_, captionText), LangText(state_, text), BoxIcon::Warning);
  if (focus) focus->setFocus();
  return false;
}

QWidget* SettingsPage::fieldOf(SettingsField field) const {
  switch (field) {
    case SettingsField::CompanyName:
      return edtCompanyName;
    case SettingsField::SysTitle:
      return edtSystemTitle;
    case SettingsField::SellPowerPrice:
      return edtSellPrice;
    case SettingsField::DayChartFrom:
      return cmbAM;
    case SettingsField::DayChartTo:
      return cmbPM;
    case SettingsField::Protocol:
      return cmbProtocol;
    case SettingsField::ModemPort:
      return cmbPortList;
    case SettingsField::HostIP:
      return edtHostIP;
    case SettingsField::HostPort:
      return edtHostPort;
    case SettingsField::LocalHostPort:
      return edtLocalHostPort;
    case SettingsField::None:
      break;
  }
  return nullptr;
}

namespace {

// A number field that holds no number is read as -1, which the settings check refuses.
constexpr int kNoNumber = -1;

int PortIn(const QString& text) {
  return IsNumber(1, text) ? text.toInt() : kNoNumber;
}

}  // namespace

void SettingsPage::btnSaveTitleClick() {
  const int kWarning = Txt::Warning, kError = Txt::Error;
  // Only the fields of the chosen protocol are read; the hidden ones keep what is stored.
  SettingsForm f = StoredSettings(state_);
  SettingsGaps gaps;
  f.CompanyName = edtCompanyName->text().trimmed();
  f.SysTitle = edtSystemTitle->text().trimmed();
  const QString price = edtSellPrice->text().trimmed();
  gaps.sellPrice = price.isEmpty();
  bool priceOk = false;
  f.SellPowerPrice = DecTextToFixed4(price, &priceOk);
  if (!priceOk || !IsNumber(2, price)) f.SellPowerPrice = kNoNumber;
  f.DayChartFrom = cmbAM->currentIndex() + 1;
  f.DayChartTo = cmbPM->currentIndex() + 1;
  f.Protocol = cmbProtocol->currentIndex();
  if (f.Protocol == ProtoSerial) f.ModemPort = cmbPortList->currentText().trimmed();
  if (f.Protocol != ProtoSerial) f.HostIP = edtHostIP->text().trimmed();
  if (f.Protocol == ProtoUdp || f.Protocol == ProtoTcpClient) {
    gaps.hostPort = edtHostPort->text().trimmed().isEmpty();
    f.HostPort = PortIn(edtHostPort->text().trimmed());
  }
  gaps.samePorts = mirrored();
  if (f.Protocol == ProtoUdp || f.Protocol == ProtoTcpServer) {
    gaps.localHostPort = edtLocalHostPort->text().trimmed().isEmpty();
    f.LocalHostPort = PortIn(edtLocalHostPort->text().trimmed());
  }
  const SettingsProblem problem = CheckSettings(f, gaps);
  if (!problem.valid()) {
    // A port left empty gets the usual one, for the operator to keep or change.
    if ((problem.field == SettingsField::HostPort && gaps.hostPort) ||
        (problem.field == SettingsField::LocalHostPort && gaps.localHostPort))
      static_cast<QLineEdit*>(fieldOf(problem.field))->setText(QStringLiteral("9982"));
    return void(warn(problem.caption, problem.text, fieldOf(problem.field)));
  }

  // "System" is resolved now, so the captions change at once and the row stores the language.
  if (cmbLanguage->currentIndex() == 0)
    cmbLanguage->setCurrentIndex(ResolveLanguage(UserLanguageID()));
  f.Language = cmbLanguage->currentIndex();
  f.AutoPatrol = chkAutoPatrol->isChecked();
  f.MinimizeToTray = chkMinimizeToTray->isChecked();
  f.CloseToTray = chkCloseToTray->isChecked();

  const SettingsSaveResult saved = setup_.saveSettings(f);
  if (!saved.problem.valid())
    return void(warn(saved.problem.caption, saved.problem.text, fieldOf(saved.problem.field)));
  if (!saved.saved) {
    ui_.AddStatusLog(saved.error, LogColour::Red);
    dialogs_.ShowBox(LangText(state_, kError), saved.error, BoxIcon::Error);
    return;
  }
  emit settingsApplied();
  if (saved.reconnect) emit saveAndConnectRequested();
  ui_.AddStatusLog(LangText(state_, Txt::SettingsSaved));
  if (saved.confirm)
    dialogs_.ShowBox(LangText(state_, kWarning), LangText(state_, Txt::SettingsSaved),
                     BoxIcon::Warning);
}

}  // namespace qzm
