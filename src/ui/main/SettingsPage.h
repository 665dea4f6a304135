#pragma once
// The settings fields of the setup page: company and title, selling price, operating
// window, language, tray options, patrol after connecting, and the transport with its port
// or addresses. SetMainForm shows the settings; btnSaveTitleClick reads them into a form,
// names what the station's settings check refuses, and has the station store and apply it.

#include "CaptionTable.h"
#include "core/SharedState.h"
#include "core/ui/MessageUi.h"
#include "station/Dialogs.h"
#include "station/SettingsCheck.h"
#include "station/SetupActions.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace qzm {

class SettingsPage : public QWidget {
  Q_OBJECT

 public:
  SettingsPage(SharedState& state, SetupActions& setup, MessageUi& ui, Dialogs& dialogs,
               QWidget* parent = nullptr);

  // Shows the settings variables in the fields (step 1's panel refresh is the window's).
  void SetMainForm();
  // The operating window, the language and the three option boxes as in memory.
  void ShowOptions();
  void btnSaveTitleClick();
  void btnCancelClick();
  // The serial ports of the computer, as last read from the system. The field also takes a
  // typed path and shows the stored port when the system does not list it.
  void SetPortList(const QStringList& ports);
  // Shows the groups of a transport and fills their empty fields.
  void ShowProtocolGroups(int protocol);
  // The captions of the table that belong to this page.
  void IniUILanguage();
  // This computer's IPv4 address (empty when there is none besides the loopback).
  static QString LocalIP();

  QTabWidget* tabSettings = nullptr;
  QLineEdit *edtCompanyName, *edtSystemTitle, *edtSellPrice;
  QComboBox *cmbAM, *cmbPM, *cmbLanguage, *cmbProtocol, *cmbPortList;
  QCheckBox *chkMinimizeToTray, *chkCloseToTray, *chkAutoPatrol;
  QCheckBox* chkSamePorts = nullptr;  // UDP: the host and the local port are kept equal
  QWidget *pnlComPort, *pnlModemHost, *pnlLocalHost, *pnlButtons;
  QLineEdit *edtHostIP, *edtHostPort, *edtLocalHostPort;
  QPushButton *btnSaveTitle, *btnCancel, *btnIniSystem;
  QPushButton* btnSearchModem = nullptr;  // the Wi-Fi module search
  QLabel* lblSearchOutcome = nullptr;     // how it went, beside the button

 signals:
  // A save went through: the window re-applies the language and refreshes its panels.
  void settingsApplied();
  // The link settings changed while connected: save the inverter list and connect again.
  void saveAndConnectRequested();

 private:
  bool warn(int captionText, int text, QWidget* focus);
  // The field that shows a setting, for the focus after a refusal.
  QWidget* fieldOf(SettingsField field) const;
  bool mirrored() const;
  // The port list: the system's ports and the stored one; the field shows `port` as text.
  void refreshPortItems();
  void showPort(const QString& port);
  QLabel* caption(const char* name, QWidget* buddy = nullptr);
  // The fields of every group start at one x, whatever the captions' lengths in the language.
  void alignCaptionColumns();

  SharedState& state_;
  SetupActions& setup_;
  MessageUi& ui_;
  Dialogs& dialogs_;
  QList<QFormLayout*> forms_;  // the page's own and the three groups'
  QStringList enumerated_;     // the serial ports the system listed last
};

}  // namespace qzm
