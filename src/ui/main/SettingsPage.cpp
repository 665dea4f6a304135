#include "SettingsPage.h"

#include "NumberText.h"
#include "core/Conversions.h"
#include "core/Language.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qzm {

namespace {

QLineEdit* edit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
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

QWidget* group(QWidget* parent, const char* name) {
  auto* w = new QWidget(parent);
  w->setObjectName(QString::fromLatin1(name));
  auto* form = new QFormLayout(w);
  form->setContentsMargins(0, 0, 0, 0);
  return w;
}

}  // namespace

QLabel* SettingsPage::caption(const char* name, QWidget* buddy) {
  auto* l = new QLabel(this);
  // The wording's "&" marks the accelerator of the field beside it.
  if (buddy) l->setBuddy(buddy);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

SettingsPage::SettingsPage(SharedState& state, StationActions& actions, MessageUi& ui,
                           QWidget* parent)
    : QWidget(parent), state_(state), actions_(actions), ui_(ui) {
  RzPageControl5 = new QTabWidget(this);
  RzPageControl5->setObjectName(QStringLiteral("RzPageControl5"));
  auto* page = new QWidget;
  RzPageControl5->addTab(page, QString());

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
  CheckBox1 = check(page, "CheckBox1");
  CheckBox2 = check(page, "CheckBox2");
  chkAutoPatrol = check(page, "chkAutoPatrol");
  cmbProtocol = list(page, "cmbProtocol");
  cmbProtocol->addItems({QStringLiteral("Serial Port(串口)"), QStringLiteral("UDP"),
                         QStringLiteral("TCP/IP Client")});
  cmbProtocol->setCurrentIndex(-1);

  pnlComPort = group(page, "pnlComPort");
  cmbPortList = list(pnlComPort, "cmbPortList");
  static_cast<QFormLayout*>(pnlComPort->layout())
      ->addRow(caption("Label4", cmbPortList), cmbPortList);
  pnlModemHost = group(page, "pnlModemHost");
  edtHostIP = edit(pnlModemHost, "edtHostIP");
  edtHostPort = edit(pnlModemHost, "edtHostPort");
  static_cast<QFormLayout*>(pnlModemHost->layout())
      ->addRow(caption("lblHostIP", edtHostIP), edtHostIP);
  static_cast<QFormLayout*>(pnlModemHost->layout())
      ->addRow(caption("lblHostPort", edtHostPort), edtHostPort);
  pnlLocalHost = group(page, "pnlLocalHost");
  edtLocalHostPort = edit(pnlLocalHost, "edtLocalHostPort");
  static_cast<QFormLayout*>(pnlLocalHost->layout())
      ->addRow(caption("lblLocalHostPort", edtLocalHostPort), edtLocalHostPort);
  for (QWidget* g : {pnlComPort, pnlModemHost, pnlLocalHost}) g->hide();

  pnlButtons = new QWidget(page);
  pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
  auto* buttons = new QHBoxLayout(pnlButtons);
  buttons->setContentsMargins(0, 0, 0, 0);
  btnSaveTitle = new QPushButton(pnlButtons);
  btnSaveTitle->setObjectName(QStringLiteral("btnSaveTitle"));
  btnCancel = new QPushButton(pnlButtons);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(btnSaveTitle);
  buttons->addWidget(btnCancel);
  buttons->addStretch(1);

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
  form->addRow(CheckBox1);
  form->addRow(CheckBox2);
  form->addRow(chkAutoPatrol);
  form->addRow(caption("lblProtocol", cmbProtocol), cmbProtocol);

  // Groups stack 10 pixels apart; hidden ones take no room.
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
  outer->addWidget(RzPageControl5);

  connect(cmbProtocol, &QComboBox::activated, this, &SettingsPage::ShowProtocolGroups);
  // UDP talks and listens on one port, so the two port fields mirror each other.
  connect(edtHostPort, &QLineEdit::editingFinished, this, [this] {
    if (cmbProtocol->currentIndex() == ProtoUdp) edtLocalHostPort->setText(edtHostPort->text());
  });
  connect(edtLocalHostPort, &QLineEdit::editingFinished, this, [this] {
    if (cmbProtocol->currentIndex() == ProtoUdp) edtHostPort->setText(edtLocalHostPort->text());
  });
  connect(btnSaveTitle, &QPushButton::clicked, this, &SettingsPage::btnSaveTitleClick);
  connect(btnCancel, &QPushButton::clicked, this, &SettingsPage::btnCancelClick);
  IniUILanguage();
}

QString SettingsPage::LocalIP() {
  for (const QHostAddress& a : QNetworkInterface::allAddresses())
    if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toString();
  return {};
}

void SettingsPage::SetPortList(const QStringList& ports) {
  // Ports that went away leave the list, new ones are appended; the rest keep their place.
  for (int i = cmbPortList->count() - 1; i >= 0; --i)
    if (!ports.contains(cmbPortList->itemText(i))) cmbPortList->removeItem(i);
  for (const QString& port : ports)
    if (cmbPortList->findText(port) < 0) cmbPortList->addItem(port);
}

void SettingsPage::ShowProtocolGroups(int protocol) {
  pnlComPort->setVisible(protocol == ProtoSerial);
  pnlModemHost->setVisible(protocol == ProtoUdp || protocol == ProtoTcpClient);
  pnlLocalHost->setVisible(protocol == ProtoUdp || protocol == ProtoTcpServer);
  if (protocol < ProtoSerial || protocol > ProtoTcpServer) return;
  if (edtHostIP->text().isEmpty()) edtHostIP->setText(LocalIP());
  const bool hostPortWasEmpty = edtHostPort->text().isEmpty();
  if (hostPortWasEmpty) edtHostPort->setText(QStringLiteral("9982"));
  if (edtLocalHostPort->text().isEmpty() && (protocol != ProtoUdp || hostPortWasEmpty))
    edtLocalHostPort->setText(QStringLiteral("9982"));
}

void SettingsPage::SetMainForm() {
  edtCompanyName->setText(state_.CompanyName.trimmed());
  edtSystemTitle->setText(state_.SysTitle.trimmed());
  edtSellPrice->setText(Written(static_cast<double>(state_.SellPowerPrice) / 10000));
  cmbProtocol->clear();
  cmbProtocol->addItems({QStringLiteral("Serial Port(串口)"), QStringLiteral("UDP"),
                         QStringLiteral("TCP/IP Client")});
  cmbProtocol->setCurrentIndex(state_.iProtocol >= 0 && state_.iProtocol < 3 ? state_.iProtocol
                                                                             : -1);
  edtHostIP->setText(state_.HostIP);
  edtHostPort->setText(QString::number(state_.HostPort));
  edtLocalHostPort->setText(QString::number(state_.LocalHostPort));
  if (state_.iProtocol == ProtoSerial)
    cmbPortList->setCurrentIndex(cmbPortList->findText(state_.ModemPort));
  ShowProtocolGroups(state_.iProtocol);
  cmbAM->setCurrentIndex(state_.DayChartFrom - 1);
  cmbPM->setCurrentIndex(state_.DayChartTo - 1);
  cmbLanguage->setCurrentIndex(state_.iLanguage);
  CheckBox1->setChecked(state_.bMinimizeToTray);
  CheckBox2->setChecked(state_.bCloseToTray);
  chkAutoPatrol->setChecked(state_.bAutoPatrol);
}

void SettingsPage::btnCancelClick() {
  edtCompanyName->setText(state_.CompanyName.trimmed());
  edtSystemTitle->setText(state_.SysTitle.trimmed());
}

bool SettingsPage::warn(int captionText, int text, QWidget* focus) {
  ui_.ShowBox(state_.LangText(captionText), state_.LangText(text), BoxIcon::Warning);
  if (focus) focus->setFocus();
  return false;
}

static bool validPort(const QString& text) {
  if (!IsNumber(1, text)) return false;
  const int port = text.toInt();
  return port >= 1025 && port <= 65535;
}

void SettingsPage::btnSaveTitleClick() {
  const int kWarning = 5, kError = 415;
  const QString company = edtCompanyName->text().trimmed();
  const QString title = edtSystemTitle->text().trimmed();
  const QString price = edtSellPrice->text().trimmed();
  if (company.isEmpty()) return void(warn(kWarning, 240, edtCompanyName));
  if (title.isEmpty()) return void(warn(kWarning, 248, edtSystemTitle));
  if (price.isEmpty()) return void(warn(kWarning, 335, edtSellPrice));
  if (!IsNumber(2, price)) return void(warn(kWarning, 337, edtSellPrice));
  if (cmbAM->currentText().trimmed().isEmpty()) return void(warn(kWarning, 372, cmbAM));
  if (cmbPM->currentText().trimmed().isEmpty()) return void(warn(kWarning, 373, cmbPM));
  if (cmbAM->currentText().toInt() >= cmbPM->currentText().toInt())
    return void(warn(kWarning, 374, cmbAM));
  const int protocol = cmbProtocol->currentIndex();
  if (cmbProtocol->currentText().trimmed().isEmpty()) return void(warn(kError, 424, cmbProtocol));

  const auto missing = [&](QLineEdit* e, int text, bool fillPort) {
    if (!e->text().trimmed().isEmpty()) return false;
    if (fillPort) e->setText(QStringLiteral("9982"));
    warn(kError, text, e);
    return true;
  };
  switch (protocol) {
    case ProtoSerial:
      if (cmbPortList->currentText().trimmed().isEmpty())
        return void(warn(kError, 425, cmbPortList));
      break;
    case ProtoUdp:
      if (missing(edtHostIP, 426, false) || missing(edtHostPort, 427, true) ||
          missing(edtLocalHostPort, 428, true))
        return;
      break;
    case ProtoTcpClient:
      if (missing(edtHostIP, 426, false) || missing(edtHostPort, 427, true)) return;
      break;
    case ProtoTcpServer:
      if (missing(edtLocalHostPort, 421, true)) return;
      break;
  }
  if (edtHostPort->text().trimmed().isEmpty())
    edtHostPort->setText(QStringLiteral("9981"));
  else if (!validPort(edtHostPort->text().trimmed()))
    return void(warn(kWarning, 422, edtHostPort));
  if (edtLocalHostPort->text().trimmed().isEmpty())
    edtLocalHostPort->setText(QStringLiteral("9982"));
  else if (!validPort(edtLocalHostPort->text().trimmed()))
    return void(warn(kWarning, 423, edtLocalHostPort));

  const QString hostIP = edtHostIP->text().trimmed();
  const QString hostPort = edtHostPort->text().trimmed();
  const QString localPort = edtLocalHostPort->text().trimmed();
  const QString modemPort = cmbPortList->currentText().trimmed();
  const bool linkChanged = protocol != state_.iProtocol || hostIP != state_.HostIP ||
                           hostPort.toInt() != state_.HostPort || modemPort != state_.ModemPort ||
                           localPort.toInt() != state_.LocalHostPort;

  state_.DayChartFrom = cmbAM->currentIndex() + 1;
  state_.DayChartTo = cmbPM->currentIndex() + 1;
  state_.SellPowerPrice = DecTextToFixed4(price);
  // "System" is resolved now, so the captions change at once and the row stores the language.
  if (cmbLanguage->currentIndex() == 0)
    cmbLanguage->setCurrentIndex(ResolveLanguage(UserLanguageID()));
  state_.iLanguage = cmbLanguage->currentIndex();

  SettingsFields f;
  f.CompanyName = company;
  f.SysTitle = title;
  f.SellPriceText = price;
  f.bAutoPatrol = chkAutoPatrol->isChecked();
  f.bMinimizeToTray = CheckBox1->isChecked();
  f.bCloseToTray = CheckBox2->isChecked();
  f.iLanguage = state_.iLanguage;
  f.DayChartFrom = state_.DayChartFrom;
  f.DayChartTo = state_.DayChartTo;
  f.iProtocol = protocol;
  f.ModemPort = modemPort;
  f.HostIP = hostIP;
  f.HostPortText = hostPort;
  f.LocalHostPortText = localPort;
  // A failed write has been rolled back by the storage; nothing more happens.
  if (!actions_.saveSettings(f)) return;
  state_.bFirstRun = false;

  state_.CompanyName = company;
  state_.SysTitle = title;
  state_.bAutoPatrol = f.bAutoPatrol;
  state_.bMinimizeToTray = f.bMinimizeToTray;
  state_.bCloseToTray = f.bCloseToTray;
  state_.iProtocol = protocol;
  state_.HostIP = hostIP;
  state_.HostPort = hostPort.toInt();
  state_.ModemPort = modemPort;
  state_.LocalHostPort = localPort.toInt();

  emit settingsApplied();

  if (actions_.isConnected() && linkChanged) {
    actions_.disconnect();
    emit saveAndConnectRequested();
    actions_.setStopRequested(true);
  }
  ui_.AddStatusLog(state_.LangText(338));
  if (!actions_.stopRequested())
    ui_.ShowBox(state_.LangText(kWarning), state_.LangText(338), BoxIcon::Warning);
  actions_.setStopRequested(false);
}

}  // namespace qzm
