// Renders the main window with a plant of 30 inverters in varied states to PNG files, one per
// page, for looking at the layout: render_main_window <output folder> [language 1..3].
#include "UiFakes.h"
#include "ui/main/InverterGrid.h"
#include "ui/main/LogPane.h"
#include "ui/main/TMainForm.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>

using namespace qzm;
using namespace qzm::test;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  const int language = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1;
  SharedState state;
  FakeActions actions;
  actions.connected = true;
  actions.highlight = true;
  actions.highlightCol = 4;
  actions.highlightRow = 1;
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
  TMainForm form(state, actions, Clock{}, PlainPower());
  form.resize(1600, 900);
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
  link.SetTaskStatus(true, state.LangText(355).replace("t%", state.LangText(356)),
                     state.LangText(354).replace("n%", "29"));
  link.SetPatrolButton(state.LangText(352));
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
  form.MainPageFrame->setCurrentIndex(1);
  QApplication::processEvents();
  form.grab().save(QDir(out).filePath(QStringLiteral("setup.png")));
  form.MainPageFrame->setCurrentIndex(0);
  link.ShowConnectingPanel(true);
  QApplication::processEvents();
  form.grab().save(QDir(out).filePath(QStringLiteral("connecting.png")));
  return 0;
}
