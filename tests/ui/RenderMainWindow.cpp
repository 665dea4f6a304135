// Renders the main window with a plant of 30 inverters in varied states to PNG files, one per
// page, for looking at the layout: render_main_window <output folder> [language 1..3]
// [width x height, e.g. 1024x700]. The last picture shows the page with the plant emptied.
#include "UiFakes.h"
#include "core/Texts.h"
#include "core/health/PlantHealthSnapshot.h"
#include "ui/charts/ChartViews.h"
#include "ui/charts/MainCharts.h"
#include "ui/main/HealthView.h"
#include "ui/main/InverterGrid.h"
#include "ui/main/LogPane.h"
#include "ui/main/ServicePanels.h"
#include "ui/main/TMainForm.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTabWidget>
#include <QThread>

#include <cmath>

using namespace qzm;
using namespace qzm::test;

namespace {

// A week of the plant judged by the station's rules: a panel at 70 %, one dead for the last
// two days, one missing a third of its reads, the others a few percent apart.
PlantHealthSnapshot JudgedWeek(const SharedState& state) {
  HealthInput input;
  for (int d = 6; d >= 0; --d) input.days.push_back(QDate(2026, 6, 15).addDays(-d));
  for (int k = 1; k <= state.MaxInverterNum; ++k) {
    HealthSubject s{state.slot(k).InverterID, 1, {}, {}};
    for (size_t d = 0; d < input.days.size(); ++d) {
      InverterDay day;
      const double dark = d == 3 ? 0.03 : 1.0;  // an overcast day is not judged
      const double share = k == 5 ? 0.7 : k == 12 && d >= 5 ? 0.0 : 0.95 + 0.004 * (k % 13);
      for (int h = 6; h < 20; ++h) {
        HourStats hour;
        const double w = 250 * std::sin(3.14159 * (h - 5.5) / 14) * share * dark;
        hour.rows = 12;
        hour.failed = k == 17 ? 4 : 0;
        hour.kwh = w / 1000 * (12 - hour.failed) / 12;
        hour.producing = w > 0 ? 12 : 0;
        hour.peakW = w;
        hour.peakAt = QTime(h, 30);
        day.Add(h, hour);
      }
      s.days.push_back(day);
    }
    input.inverters.push_back(s);
  }
  PlantHealthSnapshot health;
  health.judged = true;
  health.inverters = JudgeHealth(input, health.rules);
  for (const InverterHealth& h : health.inverters) ++health.byClass[static_cast<size_t>(h.cls)];
  return health;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  const int language = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1;
  const QStringList size =
      QString::fromLocal8Bit(argc > 3 ? argv[3] : "1600x900").split(QLatin1Char('x'));
  SharedState state;
  FakeActions actions;
  actions.connected = true;
  actions.highlight = true;
  actions.highlightSlot = 4;
  actions.onLoad = [&] {
    state.iLanguage = language;
    state.ModemID = QStringLiteral("12345678");
    state.ModemPort = QStringLiteral("ttyS0");
    state.CompanyName = QStringLiteral("Sunny Roof Co.");
    state.SysTitle = QStringLiteral("Roof plant");
    state.SellPowerPrice = 5000;
    state.PlantKwhDay = 12.3456;
    state.PlantKwhMonth = 345.6789;
    state.PlantKwhYear = 2345.5;
    state.PlantKwhAll = 12345.25;
    const char* ids[] = {"2000", "4A07", "6100", "8200", "A300", "C400"};
    for (int k = 1; k <= 30; ++k) {
      const int status = k % 7 == 0    ? StatusFault
                         : k % 11 == 0 ? StatusOff
                         : k == 23     ? StatusNull
                                       : StatusOn;
      const QString id =
          QString::number(QString::fromLatin1(ids[k % 6]).toInt(nullptr, 16) + k, 16).toUpper();
      SetInverter(state, k, id, status, status == StatusOn ? 0.2 + 0.04 * k : 0, 230);
      InverterSlot& s = state.slot(k);
      s.DcVoltage = 300000 + 4000 * k;
      s.DcCurrent = 20000 + 1000 * k;
      s.PowerTrack = 100 - 3 * k;
      s.Temperature = 30 + k;
      s.KwhDay = 0.1 * k;
    }
  };
  TMainForm form(state, {}, actions, Clock{}, PlainPower());
  form.resize(size.value(0).toInt(), size.value(1).toInt());
  form.show();
  QApplication::processEvents();
  form.AddStatusLog(
      QStringLiteral("The ZEL Modem of group 12345678@ttyS0 passed the test, normal!"),
      LogColour::Green);
  form.AddStatusLog(QStringLiteral("Failed to collect data of group 12345678"), LogColour::Red);
  form.AddGroupLog(QStringLiteral("Modem:12345678@ttyS0...Connected!"), LogColour::Green);
  form.ShowGroupConnected(false);
  state.slot(7).InverterStatus = StatusFault;
  form.SetListFault();
  form.DetailList->SetListSelect(2);
  // The tool bar in the middle of a poll cycle, as the link reports it.
  ConnectionView& link = form.Ui().connection;
  state.LastCycleEnd = QDateTime(QDate(2026, 6, 1), QTime(10, 35));
  link.SetConnected(true);
  link.SetTaskStatus(
      true, LangText(state, Txt::TaskRunning).replace("t%", LangText(state, Txt::TaskPoll)),
      LangText(state, Txt::TasksWaiting).replace("n%", "29"));
  link.SetPatrolButton(LangText(state, Txt::AutoPatrol));
  QApplication::processEvents();
  form.grab(QRect(0, 0, form.width(), 80)).save(QDir(out).filePath(QStringLiteral("toolbar.png")));
  form.grab().save(QDir(out).filePath(QStringLiteral("main-selected.png")));
  form.DetailList->viewport()
      ->grab(QRect(0, 0, 330, 270))
      .scaled(990, 810)
      .save(QDir(out).filePath(QStringLiteral("tiles-x3.png")));
  form.DetailList->SetListSelect(0);
  QApplication::processEvents();
  form.grab().save(QDir(out).filePath(QStringLiteral("main-total.png")));
  // A whole day of half-hour means in the day chart, a label wanted over every point.
  DayChartData day;
  day.Reset(SlotSize::HalfHour, 6, 20);
  for (int i = 1; i < day.DayChartCount; ++i)
    day.DayChartY[i] = 12000 * std::sin(3.14159 * i / day.DayChartCount) + 37 * i;
  form.charts->ChartDay->Clear(30000, day.DayChartCount);
  form.charts->ChartDay->Draw(day, 2, 1);
  QApplication::processEvents();
  form.grab().save(QDir(out).filePath(QStringLiteral("main-day.png")));
  // The plant's health beside the status log, the marks on the tiles.
  form.ShowHealth(JudgedWeek(state));
  form.tabStatusLog->setCurrentWidget(form.healthView);
  QApplication::processEvents();
  form.grab().save(QDir(out).filePath(QStringLiteral("health.png")));
  form.tabStatusLog->setCurrentIndex(0);
  form.MainPageFrame->setCurrentIndex(1);
  QApplication::processEvents();
  form.grab().save(QDir(out).filePath(QStringLiteral("setup.png")));
  form.MainPageFrame->setCurrentIndex(0);
  link.ShowConnectingPanel(true);
  QApplication::processEvents();
  form.grab().save(QDir(out).filePath(QStringLiteral("connecting.png")));
  link.ShowConnectingPanel(false);

  // The two floating panels over the main page, as the gestures open them. Only a real
  // (virtual) display shows them together with the window: grab the whole screen.
  form.MainPageFrame->setCurrentIndex(0);
  form.DetailList->SetListSelect(2);
  ServicePanels& sp = *form.servicePanels;
  sp.Gesture(QStringLiteral("Label24"));
  sp.Gesture(QStringLiteral("Label13"));
  sp.SetModemIdFields(QStringLiteral("12345678"));
  sp.SetControlInfo(
      QStringLiteral("FA FF FF FF FF FF FF 6D Modem编码读取......成功，编码为：12345678"));
  sp.AddDebugLog(QStringLiteral("[UDP][51 5A 00 F2 12 34 56 78 20 02 65]  "), true);
  sp.AddDebugLog(QStringLiteral("51 5A 00 F2 12 34 56 78 20 02 65 11 11 11 11 11 11 11 11 11 "
                                "10 02 40 01 20 03 98 03 5A"),
                 false);
  sp.AddDebugLog(QStringLiteral("0:F5 12 34 56 78 20 02 68"), true);
  for (int i = 0; i < 20; ++i) {
    QApplication::processEvents();
    QThread::msleep(50);
  }
  if (QScreen* screen = QGuiApplication::primaryScreen())
    screen->grabWindow(0).save(QDir(out).filePath(QStringLiteral("panels.png")));
  sp.control->hide();
  sp.debug->hide();

  // The plant emptied (as after initialising the system): the first-run guidance.
  state.MaxInverterNum = 0;
  form.SetListClear();
  form.SetListFault();
  form.DetailList->SetListSelect(0);
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  form.grab().save(QDir(out).filePath(QStringLiteral("first-run.png")));
  return 0;
}
