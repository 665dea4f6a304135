// Renders the energy list in its three layouts and the About window to PNG files, from a
// small installation with a few months of history: render_reports <output folder> [language].
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include "Installation.h"
#include "UiFakes.h"
#include "core/Clock.h"
#include "storage/DataModule.h"
#include "storage/EnergyListReader.h"
#include "storage/InstallationPaths.h"
#include "ui/main/TMainForm.h"
#include "ui/reports/TAboutBox.h"
#include "ui/reports/TDetailForm.h"

using namespace qzm;
using namespace qzm::test;

// Fills a temporary installation with generated energy rows, opens the energy list over it through
// the main form and saves a picture of each layout, then one of the About window. The rows go
// through the data module into one file per year; the reader gets them back and reaches the form
// through the fake actions. The objects refer to those declared before them, so the order of
// declaration is also what keeps them valid during destruction.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  const int language = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1;
  QDir().mkpath(out);
  // Removes its folder when main ends; declared before the data module, it outlives the
  // connections to the files inside.
  QTemporaryDir home;
  QString error;
  if (!BuildInstallation(home.path(), &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  SharedState state;
  state.iLanguage = language;
  Clock clock;
  clock.set(QDateTime(QDate(2026, 3, 20), QTime(12, 0)));
  RecordingUi ui;
  TDM dm(state, ReadInstallation(home.path()), ui);
  EnergyListReader reader(state, dm);

  // Twelve inverters, a day curve's worth of energy on some days of a few months and years.
  const char* ids[] = {"2001", "2002", "3003", "3004", "4A01", "4A02",
                       "5B03", "5B04", "6C01", "6C02", "7D03", "7D04"};
  // 2026 gets all days from 1 to 28, the other years only days 1, 10, 19 and 28; 2018 has just the
  // first four inverters, so its column stays partly empty.
  for (int year : {2018, 2024, 2026}) {
    dm.SetupMonthCon(dm.OpenYearFile(year));
    dm.Connect(dm.MonthCon, true);
    InTransaction(
        dm.MonthCon,
        [&](QString* e) {
          for (int month : {1, 2, 3})
            for (int day = 1; day <= 28; day += (year == 2026 ? 1 : 9))
              for (int i = 0; i < (year == 2018 ? 4 : 12); ++i) {
                // Makes neighbouring cells differ: the first inverter on 1 January gets 0.0123 +
                // 0.0071 = 0.0194, and on 1 February 0.5194.
                const double kwh = 0.0123 * (i + 1) + 0.0071 * day + (month == 2 ? 0.5 : 0);
                if (!ExecBound(dm.MonthCon,
                               "INSERT INTO DETAILHISTORY(MIID, MIDATE, MIPOWERKWHFIVE) "
                               "VALUES(?,?,?)",
                               {QString::fromLatin1(ids[i]),
                                QDateTime(QDate(year, month, day), QTime(12, 0)), kwh},
                               e))
                  return false;
              }
          return true;
        },
        &error);
    dm.Connect(dm.MonthCon, false);
  }

  FakeActions actions;
  actions.energy = &reader;
  TMainForm form(state, {}, actions, clock, PlainPower());
  form.OpenEnergyList();
  TDetailForm* list = form.energyList();
  list->resize(1280, 420);
  const auto shoot = [&](QWidget* w, const char* name) {
    QApplication::processEvents();
    w->grab().save(QDir(out).filePath(QString::fromLatin1(name)));
    std::printf("%s\n", qPrintable(QDir(out).filePath(QString::fromLatin1(name))));
  };
  shoot(list, "list-days.png");
  // Scrolled to the far corner: the header rows and the No./ID columns stay.
  list->resize(900, 300);
  // The scroll range depends on the new size, so the resize is handled before maximum() is read.
  QApplication::processEvents();
  list->DataList->horizontalScrollBar()->setValue(list->DataList->horizontalScrollBar()->maximum());
  list->DataList->verticalScrollBar()->setValue(list->DataList->verticalScrollBar()->maximum());
  shoot(list, "list-days-scrolled.png");
  list->resize(1280, 420);
  // Entry 0 is the blank one. A year without a month gives the months layout, and a blank year
  // gives the years; the table changes only when the button is clicked.
  list->cmbMonthList->setCurrentIndex(0);
  QTest::mouseClick(list->btnkWhList, Qt::LeftButton);
  shoot(list, "list-months.png");
  list->cmbYearList->setCurrentIndex(0);
  QTest::mouseClick(list->btnkWhList, Qt::LeftButton);
  shoot(list, "list-years.png");
  form.OpenAbout();
  shoot(form.aboutBox(), "about.png");
  return 0;
}
