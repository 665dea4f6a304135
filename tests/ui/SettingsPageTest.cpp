// The settings save: each validation failure with its box, caption and focus, nothing
// stored; the fields filled in on the way; the reconnection when the link settings change.
#include "UiFakes.h"
#include "core/Clock.h"
#include "core/Texts.h"
#include "link/ModuleDiscovery.h"
#include "station/ModuleSearchWords.h"
#include "ui/main/SettingsHostFields.h"
#include "ui/main/SettingsPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QTest>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace qzm::test {
namespace {

// A serial device the system does not enumerate, as an installation on a pty has one.
struct Pty {
  Pty() : fd(posix_openpt(O_RDWR | O_NOCTTY)) {
    if (fd >= 0 && grantpt(fd) == 0 && unlockpt(fd) == 0) path = QString::fromLatin1(ptsname(fd));
  }
  ~Pty() {
    if (fd >= 0) close(fd);
  }
  int fd;
  QString path;
};

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.iLanguage = 1;
    page.SetPortList({QStringLiteral("ttyS0"), QStringLiteral("ttyUSB0")});
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    // A valid TCP-client form.
    page.edtCompanyName->setText(QStringLiteral("Sun Farm"));
    page.edtSystemTitle->setText(QStringLiteral("Roof"));
    page.edtSellPrice->setText(QStringLiteral("0.5"));
    page.cmbAM->setCurrentIndex(7);   // 08
    page.cmbPM->setCurrentIndex(19);  // 20
    page.cmbLanguage->setCurrentIndex(1);
    Protocol(ProtoTcpClient);
    page.edtHostIP->setText(QStringLiteral("127.0.0.1"));
    page.edtHostPort->setText(QStringLiteral("9982"));
    page.edtLocalHostPort->setText(QStringLiteral("9982"));
  }
  void Protocol(int p) {
    page.cmbProtocol->setCurrentIndex(p);
    page.ShowProtocolGroups(p);
  }
  QString T(int n) const { return LangText(state, n); }

  Pty pty;
  SharedState state;
  FakeSetupActions actions;
  RecordingUi ui;
  SettingsPage page{state, actions, ui, ui};
};

TEST_F(SettingsTest, InvalidFieldsAreRefusedWithTheirMessage) {
  struct Case {
    const char* name;
    std::function<void(SettingsPage&)> edit;
    int caption;
    int text;
    const char* focus;
  } cases[] = {
      {"company", [](SettingsPage& p) { p.edtCompanyName->setText("  "); }, Txt::Warning,
       Txt::EnterCompany, "edtCompanyName"},
      {"title", [](SettingsPage& p) { p.edtSystemTitle->clear(); }, Txt::Warning, Txt::EnterTitle,
       "edtSystemTitle"},
      {"no price", [](SettingsPage& p) { p.edtSellPrice->clear(); }, Txt::Warning,
       Txt::EnterSellPrice, "edtSellPrice"},
      {"comma price", [](SettingsPage& p) { p.edtSellPrice->setText("1,5"); }, Txt::Warning,
       Txt::BadSellPrice, "edtSellPrice"},
      {"negative price", [](SettingsPage& p) { p.edtSellPrice->setText("-9.95"); }, Txt::Warning,
       Txt::BadSellPrice, "edtSellPrice"},
      {"no start hour", [](SettingsPage& p) { p.cmbAM->setCurrentIndex(-1); }, Txt::Warning,
       Txt::ChooseStartHour, "cmbAM"},
      {"start 08 to end 08", [](SettingsPage& p) { p.cmbPM->setCurrentIndex(7); }, Txt::Warning,
       Txt::StartAfterEnd, "cmbAM"},
      {"no transport", [](SettingsPage& p) { p.cmbProtocol->setCurrentIndex(-1); }, Txt::Error,
       Txt::ChooseProtocol, "cmbProtocol"},
      {"price beyond the stored digits",
       [](SettingsPage& p) { p.edtSellPrice->setText("100000000000000"); }, Txt::Warning,
       Txt::BadSellPrice, "edtSellPrice"},
      {"price beyond the fixed point",
       [](SettingsPage& p) { p.edtSellPrice->setText(QString(25, '9')); }, Txt::Warning,
       Txt::BadSellPrice, "edtSellPrice"},
      // The list holds ports, but none was chosen by the operator.
      {"serial without port", [](SettingsPage& p) { p.cmbProtocol->setCurrentIndex(ProtoSerial); },
       Txt::Error, Txt::ChooseSerialPort, "cmbPortList"},
      {"serial port of no device here",
       [](SettingsPage& p) {
         p.cmbProtocol->setCurrentIndex(ProtoSerial);
         p.cmbPortList->setEditText("/dev/serial/by-id/usb-gone-if00");
       },
       Txt::Error, Txt::SerialPortMissing, "cmbPortList"},
      {"listed port that was unplugged",
       [](SettingsPage& p) {
         p.cmbProtocol->setCurrentIndex(ProtoSerial);
         p.cmbPortList->setCurrentIndex(1);  // ttyUSB0, listed but not here
       },
       Txt::Error, Txt::SerialPortMissing, "cmbPortList"},
      {"tcp without host", [](SettingsPage& p) { p.edtHostIP->clear(); }, Txt::Error,
       Txt::EnterHostIp, "edtHostIP"},
      {"host that only looks like an address",
       [](SettingsPage& p) { p.edtHostIP->setText("192.168.1.300"); }, Txt::Error, Txt::BadHost,
       "edtHostIP"},
      {"host with blanks", [](SettingsPage& p) { p.edtHostIP->setText("my modem"); }, Txt::Error,
       Txt::BadHost, "edtHostIP"},
      {"host port 1024", [](SettingsPage& p) { p.edtHostPort->setText("1024"); }, Txt::Warning,
       Txt::BadHostPort, "edtHostPort"},
      {"host port not a number", [](SettingsPage& p) { p.edtHostPort->setText("99x"); },
       Txt::Warning, Txt::BadHostPort, "edtHostPort"},
      {"udp local port 65536",
       [](SettingsPage& p) {
         p.cmbProtocol->setCurrentIndex(ProtoUdp);
         p.ShowProtocolGroups(ProtoUdp);
         p.edtLocalHostPort->setText("65536");
       },
       Txt::Warning, Txt::BadLocalPort, "edtLocalHostPort"},
  };
  for (const Case& c : cases) {
    SetUp();
    ui.boxes.clear();
    c.edit(page);
    page.btnSaveTitleClick();
    ASSERT_EQ(ui.boxes.size(), 1u) << c.name;
    EXPECT_EQ(ui.boxes[0].caption, T(c.caption)) << c.name;
    EXPECT_EQ(ui.boxes[0].text, T(c.text)) << c.name;
    ASSERT_NE(QApplication::focusWidget(), nullptr) << c.name;
    EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focus) << c.name;
    EXPECT_TRUE(actions.savedSettings.empty()) << c.name;
    EXPECT_TRUE(ui.statusLog.isEmpty()) << c.name;
  }
}

TEST_F(SettingsTest, PortBoundsAreInclusive) {
  for (const char* port : {"1025", "65535"}) {
    actions.savedSettings.clear();
    page.edtHostPort->setText(QString::fromLatin1(port));
    page.btnSaveTitleClick();
    ASSERT_EQ(actions.savedSettings.size(), 1u) << port;
    EXPECT_EQ(actions.savedSettings[0].HostPort, QString::fromLatin1(port).toInt());
  }
}

TEST_F(SettingsTest, UdpWithEmptyHostPortFillsItAndSavesTheSecondTime) {
  Protocol(ProtoUdp);
  page.edtHostPort->clear();
  page.btnSaveTitleClick();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, T(Txt::EnterHostPort));
  EXPECT_EQ(page.edtHostPort->text(), QStringLiteral("9982"));
  EXPECT_TRUE(actions.savedSettings.empty());

  page.btnSaveTitleClick();
  ASSERT_EQ(actions.savedSettings.size(), 1u);
  EXPECT_EQ(actions.savedSettings[0].Protocol, ProtoUdp);
  EXPECT_EQ(actions.savedSettings[0].HostPort, 9982);
}

TEST_F(SettingsTest, SerialSaveTakesOverTheFieldsAndIgnoresTheHiddenPorts) {
  state.HostPort = 9981;
  state.LocalHostPort = 9983;
  Protocol(ProtoSerial);
  ASSERT_FALSE(pty.path.isEmpty());
  page.SetPortList({QStringLiteral("ttyS0"), pty.path});
  page.cmbPortList->setCurrentIndex(1);
  page.edtHostPort->setText(QStringLiteral("0"));  // hidden: neither read nor refused
  page.edtLocalHostPort->clear();
  page.edtSellPrice->setText(QStringLiteral(" 0.00015 "));
  page.chkCloseToTray->setChecked(true);
  page.btnSaveTitleClick();
  ASSERT_EQ(actions.savedSettings.size(), 1u);
  const SettingsForm& f = actions.savedSettings[0];
  EXPECT_EQ(f.HostPort, 9981);
  EXPECT_EQ(f.LocalHostPort, 9983);
  EXPECT_EQ(f.SellPowerPrice, 2);  // ties to even
  EXPECT_EQ(f.ModemPort, pty.path);
  EXPECT_EQ(f.DayChartFrom, 8);
  EXPECT_EQ(f.DayChartTo, 20);
  EXPECT_EQ(f.CompanyName, QStringLiteral("Sun Farm"));
  EXPECT_TRUE(f.CloseToTray);
  EXPECT_EQ(ui.statusLog, QStringList{T(Txt::SettingsSaved)});
  ASSERT_EQ(ui.boxes.size(), 1u);  // not reconnecting: the success box shows too
  EXPECT_EQ(ui.boxes[0].text, T(Txt::SettingsSaved));
}

TEST_F(SettingsTest, FailedWriteIsReported) {
  actions.settingsResult = {false, QStringLiteral("the write was rolled back"), false, false, {}};
  page.btnSaveTitleClick();
  EXPECT_EQ(ui.statusLog, QStringList{QStringLiteral("the write was rolled back")});
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, QStringLiteral("the write was rolled back"));
}

// A form the station's settings check refuses is named as the page names its own problems.
TEST_F(SettingsTest, AFormTheStationRefusesIsShownAsThePagesOwn) {
  actions.settingsResult = {
      false, T(Txt::BadHostPort), false, false, {SettingsField::HostPort, 5, 422}};
  page.btnSaveTitleClick();
  ASSERT_EQ(actions.savedSettings.size(), 1u);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].caption, T(Txt::Warning));
  EXPECT_EQ(ui.boxes[0].text, T(Txt::BadHostPort));
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "edtHostPort");
  EXPECT_TRUE(ui.statusLog.isEmpty());
}

// The first save after start on a UDP plant: the port list holds serial ports, the page was
// filled from memory, so the form it saves leaves the link as it is and names no serial port.
TEST_F(SettingsTest, UnchangedUdpSaveKeepsTheLinkAndStoresNoSerialPort) {
  state.CompanyName = QStringLiteral("Sun Farm");
  state.SysTitle = QStringLiteral("Roof");
  state.iProtocol = ProtoUdp;
  state.HostIP = QStringLiteral("127.0.0.1");
  state.HostPort = 9982;
  state.LocalHostPort = 9983;
  state.DayChartFrom = 8;
  state.DayChartTo = 20;
  page.SetMainForm();
  page.btnSaveTitleClick();
  ASSERT_EQ(actions.savedSettings.size(), 1u)
      << (ui.boxes.empty() ? QString() : ui.boxes[0].text).toStdString();
  EXPECT_TRUE(actions.savedSettings[0].ModemPort.isEmpty());
  EXPECT_FALSE(LinkSettingsChanged(actions.savedSettings[0], state));
}

// The station decides whether the link must be made again; the page then saves its list and
// connects, and says nothing in a box.
TEST_F(SettingsTest, ReconnectAfterTheSaveTakesTheListAndShowsNoBox) {
  int reconnects = 0;
  QObject::connect(&page, &SettingsPage::saveAndConnectRequested, [&] { ++reconnects; });
  page.btnSaveTitleClick();
  EXPECT_EQ(reconnects, 0);
  EXPECT_EQ(ui.boxes.size(), 1u);

  ui.boxes.clear();
  actions.settingsResult = {true, {}, true, false, {}};
  page.btnSaveTitleClick();
  EXPECT_EQ(reconnects, 1);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(ui.statusLog.last(), T(Txt::SettingsSaved));
}

// With "the same port" ticked the UDP port fields are one, keystroke by keystroke, so a save
// by its shortcut stores what the page shows; unticked, different ports can be entered.
TEST_F(SettingsTest, UdpPortFieldsAreKeptEqualOnlyWhenTheBoxSaysSo) {
  Protocol(ProtoUdp);
  page.chkSamePorts->setChecked(true);
  EXPECT_TRUE(page.chkSamePorts->isVisible());
  page.edtHostPort->clear();
  page.edtHostPort->setFocus();
  QTest::keyClicks(page.edtHostPort, QStringLiteral("23010"));
  EXPECT_EQ(page.edtLocalHostPort->text(), QStringLiteral("23010"));  // focus still in the field
  page.btnSaveTitleClick();
  ASSERT_EQ(actions.savedSettings.size(), 1u);
  EXPECT_EQ(actions.savedSettings[0].HostPort, 23010);
  EXPECT_EQ(actions.savedSettings[0].LocalHostPort, 23010);

  page.chkSamePorts->setChecked(false);
  page.edtLocalHostPort->setFocus();
  page.edtLocalHostPort->selectAll();
  QTest::keyClicks(page.edtLocalHostPort, QStringLiteral("23011"));
  page.edtHostPort->setFocus();
  EXPECT_EQ(page.edtHostPort->text(), QStringLiteral("23010"));
  page.btnSaveTitleClick();
  ASSERT_EQ(actions.savedSettings.size(), 2u);
  EXPECT_EQ(actions.savedSettings[1].LocalHostPort, 23011);

  // A station stored with different ports shows the box unticked.
  state.iProtocol = ProtoUdp;
  state.HostPort = 23010;
  state.LocalHostPort = 23011;
  page.SetMainForm();
  EXPECT_FALSE(page.chkSamePorts->isChecked());
  Protocol(ProtoTcpClient);
  EXPECT_FALSE(page.chkSamePorts->isVisible());
}

// The installer's case: 59719 / 33666 shown, the box ticked by the mouse. The local port takes
// the modem's at once, typing in either field sets both, and so does a fill by the module
// search (a TCP-client setting leaves the transport UDP): ticked, the two cannot be saved apart.
TEST_F(SettingsTest, TickingSamePortMakesTheUdpPortsOne) {
  Protocol(ProtoUdp);
  page.edtHostPort->setText(QStringLiteral("59719"));
  page.edtLocalHostPort->setText(QStringLiteral("33666"));
  ASSERT_FALSE(page.chkSamePorts->isChecked());
  QTest::mouseClick(page.chkSamePorts, Qt::LeftButton, {},
                    page.chkSamePorts->rect().center() - QPoint(page.chkSamePorts->width() / 3, 0));
  ASSERT_TRUE(page.chkSamePorts->isChecked());
  EXPECT_EQ(page.edtLocalHostPort->text(), QStringLiteral("59719"));

  page.edtLocalHostPort->setFocus();
  page.edtLocalHostPort->selectAll();
  QTest::keyClicks(page.edtLocalHostPort, QStringLiteral("40001"));
  EXPECT_EQ(page.edtHostPort->text(), QStringLiteral("40001"));
  page.btnSaveTitleClick();
  ASSERT_EQ(actions.savedSettings.size(), 1u);
  EXPECT_EQ(actions.savedSettings[0].HostPort, 40001);
  EXPECT_EQ(actions.savedSettings[0].LocalHostPort, 40001);

  SettingsHostFields(page).SetHostPort(QStringLiteral("7000"));
  EXPECT_EQ(page.edtLocalHostPort->text(), QStringLiteral("7000"));
  page.btnSaveTitleClick();
  ASSERT_EQ(actions.savedSettings.size(), 2u);
  EXPECT_EQ(actions.savedSettings[1].LocalHostPort, 7000);

  // Unticked, the two may differ.
  page.chkSamePorts->setChecked(false);
  page.edtHostPort->setText(QStringLiteral("59719"));
  page.btnSaveTitleClick();
  ASSERT_EQ(actions.savedSettings.size(), 3u);
  EXPECT_EQ(actions.savedSettings[2].HostPort, 59719);
  EXPECT_EQ(actions.savedSettings[2].LocalHostPort, 7000);

  // A station stored with the two apart shows them apart, whatever the box said before.
  page.chkSamePorts->setChecked(true);
  state.iProtocol = ProtoUdp;
  state.HostPort = 59719;
  state.LocalHostPort = 33666;
  page.SetMainForm();
  EXPECT_FALSE(page.chkSamePorts->isChecked());
  EXPECT_EQ(page.edtHostPort->text(), QStringLiteral("59719"));
  EXPECT_EQ(page.edtLocalHostPort->text(), QStringLiteral("33666"));
}

// Alt+S while the cursor is still in a port field: the save takes the field as it reads, so
// what is stored is what the page shows, with the box ticked or not.
TEST_F(SettingsTest, SaveByItsKeyInsideAPortFieldStoresWhatThePageShows) {
  struct Case {
    const char* name;
    bool same;
    QLineEdit* SettingsPage::*field;
    const char* typed;
    int host, local;
  } cases[] = {
      {"ticked, modem port", true, &SettingsPage::edtHostPort, "23010", 23010, 23010},
      {"ticked, local port", true, &SettingsPage::edtLocalHostPort, "23012", 23012, 23012},
      {"unticked, local port", false, &SettingsPage::edtLocalHostPort, "23011", 23000, 23011},
      {"unticked, modem port", false, &SettingsPage::edtHostPort, "23013", 23013, 23000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    actions.savedSettings.clear();
    Protocol(ProtoUdp);
    page.chkSamePorts->setChecked(false);
    page.edtHostPort->setText(QStringLiteral("23000"));
    page.edtLocalHostPort->setText(QStringLiteral("23000"));
    page.chkSamePorts->setChecked(c.same);
    QLineEdit* field = page.*c.field;
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QString::fromLatin1(c.typed));
    QTest::keyClick(field, Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !actions.savedSettings.empty(); }, 2000));
    EXPECT_EQ(QApplication::focusWidget(), field);  // the save did not need the focus to leave
    EXPECT_EQ(actions.savedSettings.back().HostPort, c.host);
    EXPECT_EQ(actions.savedSettings.back().LocalHostPort, c.local);
    EXPECT_EQ(page.edtHostPort->text().toInt(), c.host);
    EXPECT_EQ(page.edtLocalHostPort->text().toInt(), c.local);
  }
}

TEST_F(SettingsTest, PortListFollowsTheSystemAndSelectsOnlyWhatTheOperatorChose) {
  EXPECT_EQ(page.cmbPortList->currentText(), QString());  // filling the empty list chose nothing
  page.cmbPortList->setCurrentIndex(1);                   // ttyUSB0
  page.SetPortList({QStringLiteral("ttyUSB0"), QStringLiteral("ttyACM0")});
  const auto items = [&] {
    QStringList out;
    for (int i = 0; i < page.cmbPortList->count(); ++i) out << page.cmbPortList->itemText(i);
    return out;
  };
  EXPECT_EQ(items(), (QStringList{"ttyUSB0", "ttyACM0"}));
  EXPECT_EQ(page.cmbPortList->currentText(), QStringLiteral("ttyUSB0"));
  // The chosen adapter is unplugged: the choice stays (the save names it missing), it does not
  // slide to its neighbour.
  page.SetPortList({QStringLiteral("ttyACM0")});
  EXPECT_EQ(items(), QStringList{"ttyACM0"});
  EXPECT_EQ(page.cmbPortList->currentText(), QStringLiteral("ttyUSB0"));
}

// A station installed on a port the system does not list (a pty here, as with
// "--modem-port /dev/pts/N") shows it, keeps it through the port list's refreshes and saves
// it again; the installer can also type a path the list does not hold.
TEST_F(SettingsTest, APortTheSystemDoesNotListIsShownKeptAndTyped) {
  ASSERT_FALSE(pty.path.isEmpty());
  state.CompanyName = QStringLiteral("Sun Farm");
  state.SysTitle = QStringLiteral("Roof");
  state.DayChartFrom = 8;
  state.DayChartTo = 20;
  state.iProtocol = ProtoSerial;
  state.ModemPort = pty.path;
  page.SetMainForm();
  EXPECT_EQ(page.cmbPortList->currentText(), pty.path);
  page.SetPortList({QStringLiteral("ttyS0")});
  EXPECT_EQ(page.cmbPortList->currentText(), pty.path);
  EXPECT_GE(page.cmbPortList->findText(pty.path), 0);  // to come back to after another choice
  page.btnSaveTitleClick();
  ASSERT_EQ(actions.savedSettings.size(), 1u)
      << (ui.boxes.empty() ? QString() : ui.boxes[0].text).toStdString();
  EXPECT_EQ(actions.savedSettings[0].ModemPort, pty.path);
  EXPECT_FALSE(LinkSettingsChanged(actions.savedSettings[0], state));

  // Typed by the installer: the path as typed, trimmed; typing adds nothing to the list.
  state.ModemPort.clear();
  page.SetPortList({QStringLiteral("ttyS0")});
  page.cmbPortList->lineEdit()->clear();
  page.cmbPortList->setFocus();
  // The list is read again while the path is typed: the typing goes on where it was.
  QTest::keyClicks(page.cmbPortList, QStringLiteral(" ") + pty.path.left(5));
  page.cmbPortList->lineEdit()->setCursorPosition(1);
  page.SetPortList({QStringLiteral("ttyS0")});
  EXPECT_EQ(page.cmbPortList->lineEdit()->cursorPosition(), 1);
  page.cmbPortList->lineEdit()->end(false);
  QTest::keyClicks(page.cmbPortList, pty.path.mid(5) + QStringLiteral(" "));
  QTest::keyClick(page.cmbPortList, Qt::Key_Return);
  EXPECT_EQ(page.cmbPortList->count(), 1);
  page.btnSaveTitleClick();
  ASSERT_EQ(actions.savedSettings.size(), 2u);
  EXPECT_EQ(actions.savedSettings[1].ModemPort, pty.path);
}

TEST_F(SettingsTest, SetMainFormShowsTheGroupsOfTheTransport) {
  struct Case {
    int protocol;
    bool com, host, local;
  } cases[] = {{ProtoSerial, true, false, false},
               {ProtoUdp, false, true, true},
               {ProtoTcpClient, false, true, false},
               {ProtoTcpServer, false, true, true}};
  for (const Case& c : cases) {
    state.iProtocol = c.protocol;
    state.ModemPort = QStringLiteral("ttyUSB0");
    state.HostIP.clear();
    state.HostPort = 0;
    state.SellPowerPrice = 12345;
    page.SetMainForm();
    EXPECT_EQ(page.pnlComPort->isVisible(), c.com) << c.protocol;
    EXPECT_EQ(page.pnlModemHost->isVisible(), c.host) << c.protocol;
    EXPECT_EQ(page.pnlLocalHost->isVisible(), c.local) << c.protocol;
    EXPECT_EQ(page.cmbProtocol->currentIndex(), c.protocol);
    EXPECT_EQ(page.edtSellPrice->text(), QStringLiteral("1.2345"));
    // Listening, the station shows the modem's address, empty until it is entered, and no
    // modem port.
    if (c.protocol == ProtoTcpServer) {
      EXPECT_EQ(page.edtHostIP->text(), QString());
      EXPECT_FALSE(page.edtHostPort->isVisible());
    }
  }
  // The server mode saves the modem's address (a name too, resolved when listening).
  page.edtHostIP->setText(QStringLiteral("modem.local"));
  page.edtLocalHostPort->setText(QStringLiteral("9982"));
  page.edtCompanyName->setText(QStringLiteral("Sun Farm"));
  page.edtSystemTitle->setText(QStringLiteral("Roof"));
  page.cmbAM->setCurrentIndex(7);
  page.cmbPM->setCurrentIndex(19);
  page.btnSaveTitleClick();
  ASSERT_EQ(actions.savedSettings.size(), 1u);
  EXPECT_EQ(actions.savedSettings[0].Protocol, ProtoTcpServer);
  EXPECT_EQ(actions.savedSettings[0].HostIP, QStringLiteral("modem.local"));
  state.iProtocol = ProtoSerial;
  page.SetMainForm();
  EXPECT_EQ(page.cmbPortList->currentText(), QStringLiteral("ttyUSB0"));
}

TEST_F(SettingsTest, ModuleSearchFillsTheHostFields) {
  Protocol(ProtoSerial);
  SettingsHostFields fields(page);
  Protocol(ProtoUdp);
  QTest::mouseClick(page.btnSearchModem, Qt::LeftButton);
  EXPECT_EQ(actions.services, QStringList{"searchModule"});

  // TCP server module: the page handles TCP/IP Client as if the operator chose it.
  Protocol(ProtoSerial);
  fields.SetHostIp(QStringLiteral("192.168.1.20"));
  fields.SetHostPort(QStringLiteral("8899"));
  fields.SelectTcpClient();
  EXPECT_EQ(page.cmbProtocol->currentIndex(), ProtoTcpClient);
  EXPECT_TRUE(page.pnlModemHost->isVisible());
  EXPECT_FALSE(page.pnlComPort->isVisible());
  EXPECT_EQ(fields.HostIp(), "192.168.1.20");
  EXPECT_EQ(fields.HostPort(), "8899");

  // UDP: the selector and both port groups, the ports as the search left them.
  fields.SetLocalHostPort(QStringLiteral("8899"));
  fields.SelectUdp();
  EXPECT_EQ(page.cmbProtocol->currentIndex(), ProtoUdp);
  EXPECT_TRUE(page.pnlLocalHost->isVisible());
  EXPECT_EQ(page.edtLocalHostPort->text(), "8899");

  // The automatic search saves as the save button does.
  fields.SaveSettings();
  ASSERT_EQ(actions.savedSettings.size(), 1u);
  EXPECT_EQ(actions.savedSettings[0].HostIP, "192.168.1.20");
  EXPECT_EQ(actions.savedSettings[0].Protocol, ProtoUdp);
}

// The fields of the page and of the transport groups start at one x in every language.
TEST_F(SettingsTest, FieldsOfAllGroupsLineUp) {
  for (int language : {1, 2, 3}) {
    state.iLanguage = language;
    page.IniUILanguage();
    for (int protocol : {ProtoSerial, ProtoUdp, ProtoTcpClient}) {
      Protocol(protocol);
      QApplication::processEvents();
      const int x = page.edtCompanyName->mapTo(&page, QPoint()).x();
      for (QWidget* field : std::initializer_list<QWidget*>{page.cmbPortList, page.edtHostIP,
                                                            page.edtHostPort, page.edtLocalHostPort,
                                                            page.cmbProtocol, page.edtSellPrice}) {
        if (!field->isVisibleTo(&page)) continue;
        EXPECT_EQ(field->mapTo(&page, QPoint()).x(), x)
            << field->objectName().toStdString() << " language " << language << " protocol "
            << protocol;
      }
    }
  }
}

// --- the Wi-Fi module search from the page's Search button ---

quint16 FreeUdpPort() {
  QUdpSocket s;
  s.bind(QHostAddress::LocalHost, 0);
  return s.localPort();
}

// A Wi-Fi module on loopback, played as the simulator plays one: its discovery answer to the
// request, "+ok" to "+ok", its network setting to AT+NETP. It keeps every datagram it gets.
struct ModuleResponder {
  QUdpSocket socket;
  QList<QByteArray> got;
  QByteArray discoveryAnswer;
  QByteArray netp = "TCP,Server,7010";
  std::function<void()> beforeAnswer;  // runs before the discovery answer goes out
  std::function<void()> afterAnswer;   // and after it

  bool Bind(const QHostAddress& address, quint16 port) {
    QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
      while (socket.hasPendingDatagrams()) {
        const QNetworkDatagram d = socket.receiveDatagram();
        got << d.data();
        const auto reply = [&](const QByteArray& text) {
          socket.writeDatagram(text, d.senderAddress(), quint16(d.senderPort()));
        };
        if (d.data() == "HF-A11ASSISTHREAD") {
          if (beforeAnswer) beforeAnswer();
          reply(discoveryAnswer);
          if (afterAnswer) afterAnswer();
        } else if (d.data() == "+ok") {
          reply("+ok");
        } else if (d.data() == "AT+NETP\r") {
          reply("+ok=" + netp + "\r\n\r\n");
        }
      }
    });
    return socket.bind(address, port);
  }
  void Say(const QByteArray& text, quint16 stationPort) {
    socket.writeDatagram(text, QHostAddress::LocalHost, stationPort);
  }
};

// The search as the installer starts it: the Search button of the page, the page's host
// fields, and the search broadcasting to a loopback address. Answers that are no address the
// station may talk to, or that come too late, leave the fields as they were and start no
// exchange; of two modules the first is followed to its last answer and the other is named.
// A module on this computer is found too, even on the station's own port, where our own
// requests come back to us and are not taken for answers. Beside the button the page says
// how the search went, and after its 10 s whether anything answered.
TEST_F(SettingsTest, SearchButtonTakesOnlyAnAddressOfOneModuleInTime) {
  enum Kind { Asked, Unasked };
  struct Case {
    const char* name;
    QByteArray answer;
    Kind kind;
    bool samePort;  // the module's port is the station's own: its own address leads back
    bool late;
    bool second;  // a second module answers after the first
    QString ip, port, localPort;
    QList<QByteArray> moduleGot;
    QString outcome;  // beside the button once the search has ended
  };
  const auto found = [&](const char* a) { return T(Txt::ModuleFound).replace("a%", a); };
  const auto unusable = [&](int n) {
    return T(Txt::ModuleNoneUsable).replace("s%", "10").replace("n%", QString::number(n));
  };
  const QByteArray request = "HF-A11ASSISTHREAD";
  const QList<QByteArray> exchange = {request, "+ok", "AT+W", "AT+NETP\r", "AT+Q\r"};
  const Case cases[] = {
      {"an address", "127.0.0.1,ACCF23A11000,HF-A11", Asked, false, false, false, "127.0.0.1",
       "7010", "4321", exchange, found("127.0.0.1")},
      {"garbage",
       "bogus,x",
       Asked,
       false,
       false,
       false,
       "10.0.0.9",
       "1234",
       "4321",
       {request},
       unusable(1)},
      {"quotes and bytes beyond ASCII",
       QByteArray(3000, '"') + QByteArray(3000, '\xe9'),
       Asked,
       false,
       false,
       false,
       "10.0.0.9",
       "1234",
       "4321",
       {request},
       unusable(1)},
      {"the any address",
       "0.0.0.0,ACCF",
       Asked,
       false,
       false,
       false,
       "10.0.0.9",
       "1234",
       "4321",
       {request},
       unusable(1)},
      // Found; its exchange, sent to the address it names on our own port, comes back to us.
      {"a module here on our own port",
       "127.0.0.1,ACCF23A11000,HF-A11",
       Unasked,
       true,
       false,
       false,
       "127.0.0.1",
       "1234",
       "4321",
       {},
       found("127.0.0.1")},
      {"two modules", "127.0.0.1,ACCF23A11000,HF-A11", Asked, false, false, true, "127.0.0.1",
       "7010", "4321", exchange,
       T(Txt::ModulesSeveral).replace("a%", "127.0.0.1").replace("o%", "127.0.0.2")},
      {"late",
       "127.0.0.1,ACCF23A11000,HF-A11",
       Asked,
       false,
       true,
       false,
       "10.0.0.9",
       "1234",
       "4321",
       {request},
       T(Txt::ModuleNoneInTime).replace("s%", "10")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ui.statusLog.clear();
    ui.boxes.clear();
    actions.services.clear();
    page.edtHostIP->setText(QStringLiteral("10.0.0.9"));
    page.edtHostPort->setText(QStringLiteral("1234"));
    page.edtLocalHostPort->setText(QStringLiteral("4321"));
    Clock clock;
    clock.set(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
    DiscoveryEndpoint endpoint;
    endpoint.broadcast = QHostAddress::LocalHost;
    endpoint.localPort = FreeUdpPort();
    endpoint.modulePort = c.samePort ? endpoint.localPort : FreeUdpPort();
    SettingsHostFields fields(page);
    ModuleDiscovery discovery(fields, ui, clock, state, endpoint);
    discovery.endCheckMs = 20;
    actions.onSearchModule = [&](const SetupActions::SearchTold& told) {
      QObject::connect(
          &discovery, &ModuleDiscovery::outcomeChanged,
          [&, told](const ModuleSearchOutcome& o) { told(ModuleSearchWords(state, o)); });
      discovery.Search();
    };
    int answers = 0;
    QObject::connect(&discovery, &ModuleDiscovery::received,
                     [&](const QByteArray&, bool handled) { answers += handled; });

    ModuleResponder module, other;
    module.discoveryAnswer = c.answer;
    // The same port as the station's is taken by the station: that module answers from aside.
    ASSERT_TRUE(module.Bind(QHostAddress::LocalHost, c.samePort ? 0 : endpoint.modulePort));
    ASSERT_TRUE(other.Bind(QHostAddress(QStringLiteral("127.0.0.2")),
                           c.samePort ? 0 : endpoint.modulePort));
    if (c.late) module.beforeAnswer = [&] { clock.advance(ModuleDiscovery::kAcceptMs + 1); };
    if (c.second)
      module.afterAnswer = [&] {
        other.Say("127.0.0.2,ACCF23A11001,HF-A11", endpoint.localPort);
        other.Say("+ok=UDP,Server,7009\r\n\r\n", endpoint.localPort);  // not the one followed
      };

    QTest::mouseClick(page.btnSearchModem, Qt::LeftButton);
    EXPECT_EQ(actions.services.count(QStringLiteral("searchModule")), 1);
    if (c.kind == Unasked) module.Say(c.answer, endpoint.localPort);
    if (c.moduleGot == exchange) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return module.got.size() == exchange.size(); }, 3000));
    }
    // Whatever else would follow has time to arrive.
    QTest::qWait(300);
    EXPECT_EQ(module.got, c.moduleGot);
    EXPECT_TRUE(other.got.isEmpty());
    EXPECT_EQ(page.edtHostIP->text(), c.ip);
    EXPECT_EQ(page.edtHostPort->text(), c.port);
    EXPECT_EQ(page.edtLocalHostPort->text(), c.localPort);
    // A few datagrams, never a storm of our own coming back.
    EXPECT_LE(answers, 6);
    EXPECT_EQ(ui.statusLog.filter(QStringLiteral("also found: 127.0.0.2")).size(),
              c.second ? 1 : 0);
    EXPECT_TRUE(ui.boxes.empty());
    // The 10 s of answers end by the clock.
    if (c.kind == Asked && c.moduleGot == QList<QByteArray>{request} && !c.late) {
      EXPECT_EQ(page.lblSearchOutcome->text(), T(Txt::ModuleSearching));
    }
    clock.advance(ModuleDiscovery::kAcceptMs + 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.lblSearchOutcome->text() == c.outcome; }, 2000))
        << page.lblSearchOutcome->text().toStdString();
    EXPECT_TRUE(page.lblSearchOutcome->isVisible());
    actions.onSearchModule = nullptr;
  }
}

}  // namespace
}  // namespace qzm::test
