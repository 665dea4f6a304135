// The plant's health after a cycle's save on a plant of 999 inverters with a week of history
// (999 x 170 recordings x 7 days): from the moment the writer has saved a cycle until the new
// judgement is ready, the cycle's rows read on the health's own thread and every inverter
// judged against its peers. Twenty cycles after the week's read; prints their median and
// worst time and the median's ratio to the 100 ms the station allows for it, and the week's
// read at start for comparison.
//
//   bench_health
//
// The filled installation is kept in QZM_BENCH_DIR (default: a folder beside the binary).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchClock.h"
#include "HistoryFill.h"
#include "KeptInstallation.h"
#include "core/Clock.h"
#include "core/InverterList.h"
#include "core/SharedState.h"
#include "core/ui/SilentScreen.h"
#include "station/PlantHealth.h"
#include "storage/DataModule.h"
#include "storage/InstallationPaths.h"

using namespace qzm;

namespace {

constexpr int kInverters = 999;
constexpr int kYear = 2026;
const QDate kToday(kYear, 6, 15);
constexpr double kLimitMs = 100;

struct Plant {
  explicit Plant(const QString& home) {
    state.iLanguage = 1;
    state.CurDataYear = kYear;
    dm = std::make_unique<TDM>(state, ReadInstallation(home), ui);
    dm->SetupSysCon();
    dm->SetupDetailCon(dm->YearFilePath(kYear));
  }
  SharedState state;
  SilentScreen ui;
  std::unique_ptr<TDM> dm;
};

QString FilledHome() {
  return KeptInstallation(
      QStringLiteral("health-bench-data"), QStringLiteral("week"), [](const QString& home) {
        std::fprintf(stderr, "filling 7 days of %d inverters (once)...\n", kInverters);
        Plant p(home);
        const QString file = p.dm->OpenYearFile(kYear);
        p.dm->SetupMonthCon(file);
        HistoryFill fill;
        fill.firstDay = kToday.addDays(-7);
        fill.days = 7;
        fill.inverters = kInverters;
        fill.kwhExpression = QStringLiteral("(0.012 + MOD(:i, 7) * 0.0002)");
        if (!p.dm->Connect(p.dm->MonthCon, true) || !FillHistory(p.dm->MonthCon, fill))
          return false;
        p.dm->Connect(p.dm->MonthCon, false);
        return true;
      });
}

// One cycle's rows of every inverter at `stamp`, as the writer saves them.
bool SaveCycle(QSqlDatabase& con, const QDateTime& stamp) {
  QSqlQuery q(con);
  const QString block =
      QStringLiteral(
          "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= %1) DO BEGIN "
          "INSERT INTO DETAILHISTORY(MIID, MIMODEL, MIDATE, MISTATUS, MIPOWERFIVE, "
          "MIPOWERKWHFIVE, MIPOWERFIVESTR) VALUES ('2' || LPAD(:i, 3, '0'), 1, TIMESTAMP '%2', "
          "0, 160 + MOD(:i, 9), 0.0135, '0123456789ABCDEF0123456789ABCDEF01234567'); "
          "i = i + 1; END END")
          .arg(kInverters)
          .arg(stamp.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
  con.transaction();
  if (!q.exec(block)) {
    std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
    con.rollback();
    return false;
  }
  return con.commit();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString home = FilledHome();
  if (home.isEmpty()) return 1;
  Plant p(home);
  std::vector<InverterListEntry> list;
  for (int i = 1; i <= kInverters; ++i)
    list.push_back({QStringLiteral("2%1").arg(i, 3, 10, QLatin1Char('0')), true, {}});
  ApplyInverterList(p.state, QStringLiteral("12345678"), list);
  Clock clock;
  clock.set(QDateTime(kToday, QTime(10, 0)));

  QSqlDatabase& con = p.dm->MonthCon;
  p.dm->SetupMonthCon(p.dm->YearFilePath(kYear));
  if (!p.dm->Connect(con, true)) return 1;
  // What an earlier run left of today goes first: every run starts on the same week.
  QSqlQuery(con).exec(QStringLiteral("DELETE FROM DETAILHISTORY WHERE MIDATE >= '2026-06-15'"));

  PlantHealth health(p.state, clock, *p.dm);
  int judged = 0;
  health.onChanged = [&] { ++judged; };
  QElapsedTimer week;
  week.start();
  health.Reload();
  if (!RunUntil([&] { return judged == 1; }, 120000)) return 1;
  const double weekMs = week.nsecsElapsed() / 1e6;

  std::vector<double> ms;
  for (int n = 0; n < 20; ++n) {
    const QDateTime stamp(kToday, QTime(10, 0).addSecs(300 * n));
    clock.set(stamp.addSecs(60));
    if (!SaveCycle(con, stamp)) return 1;
    const int before = judged;
    const qint64 t0 = MarkNs();
    qint64 t1 = 0;
    health.CycleSaved(stamp);
    if (!RunUntil(
            [&] {
              if (judged == before) return false;
              if (!t1) t1 = MarkNs();
              return true;
            },
            10000))
      return 1;
    ms.push_back((t1 - t0) / 1e6);
  }
  QSqlQuery(con).exec(QStringLiteral("DELETE FROM DETAILHISTORY WHERE MIDATE >= '2026-06-15'"));
  p.dm->Connect(con, false);
  if (!health.snapshot().error.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(health.snapshot().error));
    return 1;
  }

  std::sort(ms.begin(), ms.end());
  const double median = ms[ms.size() / 2];
  std::printf("inverters %d, history days %d\n", kInverters, PlantHealth::kDays);
  std::printf("week read at start: %.1f ms\n", weekMs);
  std::printf("after a cycle's save: median %.1f ms, worst %.1f ms\n", median, ms.back());
  std::printf("ratio to the %.0f ms limit: %.2f\n", kLimitMs, median / kLimitMs);
  return median < kLimitMs ? 0 : 2;
}
