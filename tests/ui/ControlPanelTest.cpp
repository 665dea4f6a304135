// The control and debug panels: choosing an inverter by number, On and Off, the power bars
// with the mouse and with Ctrl + arrows, the gestures that open the panels, and the debug log.
// The station answers each command with a chosen outcome: the panels show it, deciding nothing.
#include "UiFakes.h"
#include "core/Calibration.h"
#include "core/TextTable.h"
#include "core/Texts.h"
#include "link/DeviceLink.h"
#include "link/FrameCodec.h"
#include "link/Maintenance.h"
#include "station/PlantModel.h"
#include "station/ServiceRefusals.h"
#include "ui/main/ServicePanels.h"
#include "ui/main/StatusPanels.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace qzm::test {
namespace {

class ControlPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.ModemID = QStringLiteral("12345678");
    state.DayChartFrom = 6;
    state.DayChartTo = 20;
    for (int k = 1; k <= 12; ++k)
      SetInverter(state, k, QString::number(0x2000 + k, 16).toUpper(), StatusOn);
    for (int k = 1; k <= 12; ++k) state.slot(k).PowerTrack = 50 + k;
    clock.set(QDateTime(QDate(2026, 6, 1), QTime(10, 0)));

    auto* layout = new QVBoxLayout(&main);
    panels = new StatusPanels(state, selection, PlainPower(), &main);
    edit = new QLineEdit(&main);
    layout->addWidget(panels);
    layout->addWidget(edit);
    ServicePanels::Hooks hooks;
    // As the grid does: select the slot, then the selection refresh of the panels.
    hooks.selectSlot = [this](int v) {
      selection.CurSelMIID =
          v >= 1 && v <= state.MaxInverterNum ? state.slot(v).InverterID : QString();
      panels->GetDetailListSelectionInfo();
    };
    hooks.refreshTile = [this](int v) { repainted << v; };
    hooks.settingsPageActive = [this] { return settingsActive; };
    service = new ServicePanels(state, selection, actions, actions, ui, ui, &main, hooks);
    cp = service->control;
    QObject::connect(panels, &StatusPanels::powerBarsMoved, cp, &ControlPanel::MoveBars);
    QObject::connect(panels, &StatusPanels::selectionCaption, cp,
                     &ControlPanel::SetSelectionCaption);
    panels->GetDetailListSelectionInfo();
  }

  // Selects as a tile click would, without going through the number pad.
  void Select(int slot) {
    selection.CurSelMIID = state.slot(slot).InverterID;
    panels->GetDetailListSelectionInfo();
  }
  // 0-9 digits, n Next, p Previous, c Clear.
  void Press(const QString& keys) {
    for (QChar k : keys) {
      if (k.isDigit())
        QTest::mouseClick(cp->btnNum[k.digitValue()], Qt::LeftButton);
      else if (k == 'n')
        QTest::mouseClick(cp->btnNumNext, Qt::LeftButton);
      else if (k == 'p')
        QTest::mouseClick(cp->btnNumPreVious, Qt::LeftButton);
      else if (k == 'c')
        QTest::mouseClick(cp->btnClearNum, Qt::LeftButton);
    }
  }
  // A click on a bar: press, move to the position, release.
  void Drag(int percent) {
    // The value must change between the two calls: the press marks the move as the operator's, and
    // the release decides whether the limit is sent.
    cp->PowerBarPressed();
    cp->PowerTrackL->setValue(percent);
    cp->PowerBarReleased();
  }
  // Ctrl goes down with the key and stays down until ReleaseCtrl.
  void CtrlKey(int key) { QTest::keyPress(edit, Qt::Key(key), Qt::ControlModifier); }
  void ReleaseCtrl() { QTest::keyRelease(edit, Qt::Key_Control); }

  SharedState state;
  // The panels' roles: the inverter commands and the debug tools.
  struct PanelActions : FakeInverterCommands, FakeDebugTools {};
  // The info line's sentence for a command the station did not queue.
  QString NotSent(int sentence, CommandOutcome outcome) const {
    return TextTable::fill(LangText(state, sentence),
                           {{QStringLiteral("r%"), CommandOutcomeText(outcome, state)}});
  }

  SelectionState selection;
  PanelActions actions;
  Clock clock;
  RecordingUi ui;
  QWidget main;
  StatusPanels* panels = nullptr;
  QLineEdit* edit = nullptr;
  ServicePanels* service = nullptr;
  ControlPanel* cp = nullptr;
  QList<int> repainted;
  bool settingsActive = false;
};

TEST_F(ControlPanelTest, NumberPadPreviousNextAndClear) {
  struct Case {
    const char* keys;
    const char* number;  // CurSelNum afterwards
    int refusals;        // Txt::NumberTooLarge lines
  } cases[] = {
      {"1", "1", 0}, {"12", "12", 0}, {"123", "12", 1}, {"13", "1", 1}, {"0", "", 0},
      {"00", "", 0}, {"9n", "10", 0}, {"12n", "12", 0}, {"1p", "1", 0}, {"5p", "4", 0},
      {"n", "", 0},  {"7c", "", 0},   {"1c2", "2", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Press("c");
    ui.statusLog.clear();
    Press(c.keys);
    EXPECT_EQ(selection.CurSelNum, QString(c.number));
    EXPECT_EQ(ui.statusLog.count(LangText(state, Txt::NumberTooLarge)), c.refusals);
    EXPECT_EQ(cp->pnlSelectNum->text(), LangText(state, Txt::SelectedNumber) + c.number);
    // The grid selection follows the number.
    const int n = QString(c.number).toInt();
    EXPECT_EQ(selection.CurSelMIID, n ? state.slot(n).InverterID : QString());
  }
}

TEST_F(ControlPanelTest, NoInvertersNoNumber) {
  state.MaxInverterNum = 0;
  Press("1n");
  EXPECT_TRUE(selection.CurSelNum.isEmpty());
  EXPECT_EQ(cp->pnlSelectNum->text(), LangText(state, Txt::SelectedNumber));
}

TEST_F(ControlPanelTest, OnAndOffShowWhatTheStationAnswers) {
  using O = CommandOutcome;
  struct Case {
    const char* name;
    int slot;  // 0: no number
    QPushButton* ControlPanel::*button;
    O outcome;
    const char* asked;
    int box;   // text of the box, 0: none
    int info;  // the info line's sentence, 0: left as it was
  } cases[] = {
      {"on", 3, &ControlPanel::btnInverterOn, O::Queued, "on 2003", 0, 0},
      {"off", 12, &ControlPanel::btnInverterOff, O::Queued, "off 200C", 0, 0},
      // Nothing chosen: nothing to switch, nothing said.
      {"no number", 0, &ControlPanel::btnInverterOn, O::Invalid, "on ", 0, 0},
      {"not connected", 3, &ControlPanel::btnInverterOff, O::NotConnected, "off 2003", 167, 0},
      {"a viewer", 3, &ControlPanel::btnInverterOn, O::Refused, "on 2003", 0, 1088},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    actions.asked.clear();
    actions.outcome = c.outcome;
    ui.boxes.clear();
    cp->lblControlInfo->setText(QStringLiteral("before"));
    Press("c");
    if (c.slot) Select(c.slot);
    QTest::mouseClick(cp->*c.button, Qt::LeftButton);
    EXPECT_EQ(actions.asked, QStringList{c.asked});
    ASSERT_EQ(ui.boxes.size(), size_t(c.box ? 1 : 0));
    if (c.box) {
      EXPECT_EQ(ui.boxes[0].text, LangText(state, c.box));
      EXPECT_EQ(ui.boxes[0].caption, LangText(state, Txt::SystemMessage));
    }
    EXPECT_EQ(cp->lblControlInfo->text(), c.info ? NotSent(c.info, c.outcome) : "before");
  }
}

TEST_F(ControlPanelTest, BarsMirrorAndTheTileFollows) {
  Select(3);
  EXPECT_EQ(cp->PowerTrackL->value(), 53);  // the bars follow the selected inverter
  repainted.clear();
  cp->PowerBarPressed();
  cp->PowerTrackL->setValue(40);
  EXPECT_EQ(cp->PowerTrackR->value(), 40);
  EXPECT_EQ(cp->pnlPowerAdjCaption->text(), LangText(state, Txt::PowerAdjust) + "40%");
  EXPECT_EQ(state.slot(3).PowerTrack, 40);
  EXPECT_TRUE(repainted.contains(3));
  // After the selection is cleared the bars are preset: moving them touches no tile.
  Press("c");
  EXPECT_EQ(cp->PowerTrackR->value(), 100);
  repainted.clear();
  cp->PowerTrackR->setValue(70);
  EXPECT_EQ(cp->PowerTrackL->value(), 70);
  EXPECT_TRUE(repainted.isEmpty());
}

TEST_F(ControlPanelTest, ReleasingABarAsksForTheLimitAndSaysWhyNot) {
  using O = CommandOutcome;
  struct Case {
    const char* name;
    int slot;
    O outcome;
    const char* asked;
  } cases[] = {
      {"queued", 3, O::Queued, "power 2003 37"},
      {"outside the hours", 3, O::OutsideHours, "power 2003 37"},
      {"not connected", 3, O::NotConnected, "power 2003 37"},
      {"no number", 0, O::Invalid, "power  37"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    actions.asked.clear();
    actions.outcome = c.outcome;
    selection = SelectionState();
    Press("c");
    if (c.slot) Select(c.slot);
    const int had = c.slot ? state.slot(c.slot).PowerTrack : 0;
    cp->lblControlInfo->clear();
    Drag(37);
    EXPECT_EQ(actions.asked, QStringList{c.asked});
    EXPECT_EQ(selection.bPowerBarHeld, c.outcome != O::Queued);
    if (c.outcome == O::Queued) {
      EXPECT_EQ(state.slot(c.slot).PowerTrack, 37);  // the gauge went ahead of the answer
    } else if (c.slot) {
      // Nothing sent: the tile shows the limit the inverter still has, and the panel says why.
      EXPECT_EQ(state.slot(c.slot).PowerTrack, had);
      EXPECT_EQ(cp->lblControlInfo->text(), NotSent(1087, c.outcome));
    } else {
      EXPECT_TRUE(cp->lblControlInfo->text().isEmpty());
    }
  }
  // Held bars stay where the operator put them when another tile is selected.
  Select(5);
  EXPECT_EQ(cp->PowerTrackL->value(), 37);
  EXPECT_EQ(state.slot(5).PowerTrack, 55);
  // A language switch rewrites the limit's caption at once; the reasons are in the language
  // too, in the panel's words of old.
  state.iLanguage = 2;
  cp->IniUILanguage();
  EXPECT_EQ(cp->pnlPowerAdjCaption->text(), LangText(state, Txt::PowerAdjust) + "37%");
  actions.outcome = O::OutsideHours;
  Select(3);
  Drag(40);
  EXPECT_EQ(cp->lblControlInfo->text(),
            QStringLiteral("功率限制未发送：不在运行时段内 (6:00-20:00)。"));
  actions.outcome = O::NotConnected;
  Drag(41);
  EXPECT_EQ(cp->lblControlInfo->text(), QStringLiteral("功率限制未发送：系统未联机。"));
  state.iLanguage = 1;
}

TEST_F(ControlPanelTest, CtrlArrowsAdjustAndCtrlReleaseSends) {
  main.show();
  service->Gesture(QStringLiteral("Label24"));  // control panel up
  Select(2);
  edit->setText(QStringLiteral("abc def"));
  edit->setCursorPosition(7);
  struct Case {
    int from, key, to;
    bool adjusted;
  } cases[] = {{100, Qt::Key_Up, 100, false}, {100, Qt::Key_Right, 100, false},
               {1, Qt::Key_Down, 1, false},   {1, Qt::Key_Left, 1, false},
               {50, Qt::Key_Down, 49, true},  {50, Qt::Key_Up, 51, true}};
  for (const auto& c : cases) {
    selection.bPowerKeyAdjust = false;
    cp->PowerTrackR->setValue(c.from);
    CtrlKey(c.key);
    EXPECT_EQ(cp->PowerTrackR->value(), c.to) << c.from << " " << c.key;
    EXPECT_EQ(selection.bPowerKeyAdjust, c.adjusted) << c.from << " " << c.key;
    EXPECT_EQ(edit->cursorPosition(), 7);  // consumed: the focused field never saw it
  }
  actions.asked.clear();
  ReleaseCtrl();
  EXPECT_EQ(actions.asked, QStringList{"power 2002 51"});
  EXPECT_FALSE(selection.bPowerKeyAdjust);

  // On the settings page the keys are the fields' own.
  settingsActive = true;
  CtrlKey(Qt::Key_Left);
  EXPECT_EQ(edit->cursorPosition(), 4);
  EXPECT_EQ(cp->PowerTrackR->value(), 51);
}

// A keyed limit the station refuses for the hours (or the link) stays pending: the bars stay
// where the keys put them; one it queued, or one without an inverter, is over.
TEST_F(ControlPanelTest, RefusedKeyAdjustmentSurvivesAClearedSelection) {
  main.show();
  service->Gesture(QStringLiteral("Label24"));
  struct Case {
    CommandOutcome outcome;
    bool pending;
  } cases[] = {{CommandOutcome::OutsideHours, true},
               {CommandOutcome::NotConnected, true},
               {CommandOutcome::Queued, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.outcome));
    selection = SelectionState();
    state.slot(4).PowerTrack = 54;
    Select(4);
    ASSERT_EQ(cp->PowerTrackR->value(), 54);
    actions.outcome = c.outcome;
    actions.asked.clear();
    CtrlKey(Qt::Key_Down);
    ReleaseCtrl();
    const int keyed = 53;
    EXPECT_EQ(actions.asked, QStringList{QStringLiteral("power 2004 %1").arg(keyed)});
    EXPECT_EQ(selection.bPowerKeyAdjust, c.pending);
    Press("c");
    EXPECT_EQ(cp->PowerTrackR->value(), c.pending ? keyed : 100);
  }
}

// The rows run on the same window, and each expects the panels as the rows before left them, so
// they cannot be reordered. Only Ctrl with the right button counts. The first two labels toggle
// the control panel, and Label26 and lblSaveSO2 toggle the debug panel together with the
// communication display. Label33 opens the control panel with the display but without the debug
// panel.
TEST_F(ControlPanelTest, GesturesOpenThePanels) {
  struct Case {
    const char* label;
    bool ctrl;
    Qt::MouseButton button;
    bool control, debug, showCom;
  } cases[] = {
      {"Label24", true, Qt::RightButton, true, false, false},
      {"lblSaveNO2", true, Qt::RightButton, false, false, false},  // toggled off again
      {"Label24", false, Qt::RightButton, false, false, false},    // no Ctrl
      {"Label24", true, Qt::LeftButton, false, false, false},      // other button
      {"Label26", true, Qt::RightButton, false, true, true},
      {"lblSaveSO2", true, Qt::RightButton, false, false, false},
      {"Label33", true, Qt::RightButton, true, false, true},
      {"Label33", true, Qt::RightButton, true, false, true},  // shows, never hides
  };
  main.show();
  Select(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The labels are looked up by object name, so renaming one in the panels breaks its gesture as
    // well as this test.
    auto* label = main.findChild<QLabel*>(QString::fromLatin1(c.label));
    ASSERT_NE(label, nullptr);
    QTest::mouseClick(label, c.button, c.ctrl ? Qt::ControlModifier : Qt::NoModifier);
    EXPECT_EQ(service->control->isVisible(), c.control);
    EXPECT_EQ(service->debug->isVisible(), c.debug);
    EXPECT_EQ(actions.showComOn, c.showCom);
  }
  // Closing the debug panel ends the communication display.
  service->Gesture(QStringLiteral("Label13"));
  EXPECT_TRUE(service->debug->isVisible());
  // The display is switched off by closing the window itself, not only by the gesture that hides
  // the panel.
  service->debug->close();
  EXPECT_FALSE(actions.showComOn);
}

TEST_F(ControlPanelTest, ServiceButtonsAndTheFieldsTheLinkWrites) {
  cp->edtModemID->setText(QStringLiteral("1A2B3C4D"));
  cp->edtInverterID->setText(QStringLiteral("2B3C"));
  cp->edtRawCommand->setText(QStringLiteral("FE 12 34 56 78 20 01 00"));
  for (QPushButton* b : {cp->btnGetModemID, cp->btnSetModemID, cp->btnGetInverterID,
                         cp->btnSetInverterID, cp->btnInitialize, cp->btnGetChartData, cp->btnSend})
    QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_EQ(actions.services,
            (QStringList{"getModemId", "setModemId 1A2B3C4D", "getInverterId", "setInverterId 2B3C",
                         "initializeInverter 2B3C", "getChartData 2B3C",
                         "sendRaw FE 12 34 56 78 20 01 00"}));

  QLineEdit listField;
  service->SetModemIdField(&listField);
  service->SetModemIdFields(QStringLiteral("87654321"));
  service->SetControlInverterId(QStringLiteral("ABCD"));
  service->SetControlInfo(QStringLiteral("info"));
  EXPECT_EQ(cp->edtModemID->text(), "87654321");
  EXPECT_EQ(listField.text(), "87654321");
  EXPECT_EQ(cp->edtInverterID->text(), "ABCD");
  EXPECT_EQ(cp->lblControlInfo->text(), "info");
}

// The link names a refused ID itself; the panel puts the focus on the field to correct, and
// on a written ID's field for the next one.
TEST_F(ControlPanelTest, TheFieldOfARefusedOrWrittenIdGetsTheFocus) {
  using O = CommandOutcome;
  cp->show();
  cp->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(cp));
  struct Case {
    QPushButton* ControlPanel::*button;
    QLineEdit* ControlPanel::*field;
    O outcome;
    bool focus;
  } cases[] = {
      {&ControlPanel::btnSetModemID, &ControlPanel::edtModemID, O::Invalid, true},
      {&ControlPanel::btnSetModemID, &ControlPanel::edtModemID, O::Queued, true},
      {&ControlPanel::btnSetModemID, &ControlPanel::edtModemID, O::Busy, false},
      {&ControlPanel::btnSetInverterID, &ControlPanel::edtInverterID, O::Queued, true},
      {&ControlPanel::btnSetInverterID, &ControlPanel::edtInverterID, O::NotConnected, false},
      {&ControlPanel::btnInitialize, &ControlPanel::edtInverterID, O::Invalid, true},
      {&ControlPanel::btnInitialize, &ControlPanel::edtInverterID, O::Queued, false},
      {&ControlPanel::btnGetChartData, &ControlPanel::edtInverterID, O::Invalid, true},
      {&ControlPanel::btnGetChartData, &ControlPanel::edtInverterID, O::Queued, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((cp->*c.button)->objectName().toStdString() + " " +
                 std::to_string(static_cast<int>(c.outcome)));
    actions.serviceOutcome = c.outcome;
    cp->edtRawCommand->setFocus();
    (cp->*c.button)->click();
    EXPECT_EQ((cp->*c.field)->hasFocus(), c.focus);
  }
}

// The identity writes typed into the control panel, through the real link and the station's
// refusals: only IDs the inverter list takes are queued, a longer text is not cut to one, and
// anything else is refused, in the interface's language, before a byte goes out.
TEST_F(ControlPanelTest, IdWritesSendOnlyIdsTheStationTakes) {
  Calibration calibration;
  NoRecording recording;
  PlantModel plant(state, clock, ui.Ui(), recording);
  DeviceLink link(state, clock, calibration, ui.Ui(), plant);
  link.Context().st.phase = LinkPhase::Connected;
  const ServiceRefusals refusals(state, ui, ui);
  using Field = ServiceRefusals::Field;
  const auto outcome = [](Maintenance::Outcome o) {
    return o == Maintenance::Outcome::Queued ? CommandOutcome::Queued : CommandOutcome::Invalid;
  };
  actions.onSetModemId = [&](const QString& f) {
    return outcome(refusals.Operation(link.Service().SetModemId(f), Field::ModemId));
  };
  actions.onSetInverterId = [&](const QString& f) {
    return outcome(refusals.Operation(link.Service().SetInverterId(f), Field::InverterId));
  };
  struct Case {
    bool modem;
    const char* typed;
    bool queued;
  } cases[] = {
      {false, "12G4", false},    {false, "123", false},       {false, "zz", false},
      {false, "12 4", false},    {false, "123456789", false}, {false, "1234", false},
      {false, "2B3C", true},     {false, "2b3c", true},       {true, "1234567", false},
      {true, "zz", false},       {true, "1234567G", false},   {true, "123456789", false},
      {true, "1200ABCD", false}, {true, "1A2B3C4D", true},
  };
  for (int language : {1, 2, 3}) {
    state.iLanguage = language;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(language) + " " + c.typed);
      ui.boxes.clear();
      link.Context().queues.Clear();
      QLineEdit* field = c.modem ? cp->edtModemID : cp->edtInverterID;
      field->clear();
      QTest::keyClicks(field, QString::fromLatin1(c.typed));
      EXPECT_EQ(field->text(), QString::fromLatin1(c.typed));  // nothing cut off
      QTest::mouseClick(c.modem ? cp->btnSetModemID : cp->btnSetInverterID, Qt::LeftButton);
      EXPECT_EQ(link.Context().queues.Count(QueueId::Manual), c.queued ? 1 : 0);
      if (c.queued) {
        EXPECT_TRUE(ui.boxes.empty());
        EXPECT_EQ(link.Context().queues.Head(QueueId::Manual).Text(),
                  c.modem ? "F9 1A 2B 3C 4D FF FF 6C" : "E4 12 34 56 78 FF FF A5");
      } else {
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text,
                  LangText(state, c.modem ? Txt::ModemIdFormat : Txt::InverterIdFormat));
      }
    }
  }
  state.iLanguage = 1;
  EXPECT_EQ(LangText(state, Txt::InverterIdFormat),
            "Invalid inverter ID, it must be 4 hexadecimal digits!");
  state.iLanguage = 2;
  EXPECT_EQ(LangText(state, Txt::ModemIdFormat), "Modem编码无效, 须为8位十六进制数字!");
}

TEST_F(ControlPanelTest, DebugLogClearsAt999LinesPausesAndSendsWithAltS) {
  DebugPanel* d = service->debug;
  for (int i = 0; i < DebugPanel::kLineLimit; ++i) service->AddDebugLog(QString::number(i), true);
  service->AddDebugLog(QStringLiteral(" answer"), false);
  EXPECT_EQ(d->LineCount(), 1);  // full: emptied before the text went in
  service->AddDebugLog(QStringLiteral("[UDP][F8]"), true);
  service->AddDebugLog(QStringLiteral("F8 12"), false);
  EXPECT_EQ(d->MemoComPort->toPlainText(), QStringLiteral(" answer\n[UDP][F8]F8 12"));
  // Received bytes go onto the last line, but no line grows without end: the line limit
  // bounds the log.
  for (int i = 0; i < 3000; ++i) service->AddDebugLog(QString(511, 'A') + ' ', false);
  EXPECT_LT(d->MemoComPort->document()->characterCount(),
            DebugPanel::kLineLimit * (DebugPanel::kLineChars + 512));
  d->btnClearClick();
  d->chkAutoClear->setChecked(false);
  for (int i = 0; i < DebugPanel::kLineLimit; ++i) service->AddDebugLog(QString::number(i), true);
  EXPECT_EQ(d->LineCount(), DebugPanel::kLineLimit);

  QTest::mouseClick(d->btnPause, Qt::LeftButton);
  EXPECT_FALSE(actions.showTextOn);
  EXPECT_EQ(d->btnPause->text(), QStringLiteral("继续显示"));
  QTest::mouseClick(d->btnPause, Qt::LeftButton);
  EXPECT_TRUE(actions.showTextOn);
  EXPECT_EQ(d->btnPause->text(), QStringLiteral("停止显示"));
  QTest::mouseClick(d->btnClear, Qt::LeftButton);
  EXPECT_EQ(d->LineCount(), 0);

  cp->edtRawCommand->setText(QStringLiteral("F2 12 34 56 78 20 01 65"));
  QTest::keyClick(d->MemoComPort, Qt::Key_S, Qt::AltModifier);
  QTest::mouseClick(d->btnShowStack, Qt::LeftButton);
  QTest::mouseClick(d->btnConnected, Qt::LeftButton);
  EXPECT_EQ(actions.services, (QStringList{"sendRaw F2 12 34 56 78 20 01 65", "showCommandStack",
                                           "calibrationDump"}));
}

}  // namespace
}  // namespace qzm::test
