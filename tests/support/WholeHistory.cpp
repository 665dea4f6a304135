/*
 * Checks a year file by grouping and summing in SQL and comparing with the list of polled stamps.
 * The row counts per stamp come first, then doubled inverters, then the energy of the plant rows
 * and of the per-day tables against the history rows. The queries go through the caller's
 * function, so nothing here opens a connection.
 */
#include "WholeHistory.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace qzm::test {

namespace {

// Cut to the minute, so seconds and milliseconds play no part in the comparison.
QString Stamp(const QVariant& value) {
  return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

// "stamp xN" per stamp, in time order.
QStringList Counted(const std::vector<QVariantList>& rows) {
  QStringList lines;
  for (const QVariantList& row : rows)
    lines << Stamp(row[0]) + QStringLiteral(" x") + row[1].toString();
  return lines;
}

}  // namespace

void ExpectWholeHistory(const YearFileRows& rows, const std::vector<QDateTime>& stamps,
                        int inverters) {
  // The expected lines follow the order of `stamps`, which must therefore be ascending like the
  // queries' ORDER BY. With 3 inverters, a stamp at 00:05 gives a history line ending in "00:05
  // x3" and a plant line ending in "00:05 x1".
  QStringList history;
  QStringList totals;
  for (const QDateTime& stamp : stamps) {
    history << Stamp(stamp) + QStringLiteral(" x") + QString::number(inverters);
    totals << Stamp(stamp) + QStringLiteral(" x1");
  }
  // Joined into one text, a mismatch shows as a line-by-line difference with the missing or extra
  // stamps.
  EXPECT_EQ(Counted(rows("SELECT MIDATE, COUNT(*) FROM DETAILHISTORY GROUP BY MIDATE "
                         "ORDER BY MIDATE"))
                .join(QLatin1Char('\n'))
                .toStdString(),
            history.join(QLatin1Char('\n')).toStdString())
      << "history rows per stamp";
  EXPECT_EQ(Counted(rows("SELECT MIDATE, COUNT(*) FROM TOTALPOWER GROUP BY MIDATE ORDER BY MIDATE"))
                .join(QLatin1Char('\n'))
                .toStdString(),
            totals.join(QLatin1Char('\n')).toStdString())
      << "plant rows per stamp";
  // The counts alone would pass with one inverter doubled and another missing under the same
  // stamp.
  EXPECT_TRUE(rows("SELECT MIID, MIDATE FROM DETAILHISTORY GROUP BY MIID, MIDATE "
                   "HAVING COUNT(*) > 1")
                  .empty())
      << "an inverter twice under one stamp";
  for (const QVariantList& row :
       rows("SELECT T.MIDATE, T.MIPOWERKWHFIVE, (SELECT SUM(D.MIPOWERKWHFIVE) FROM DETAILHISTORY "
            "D WHERE D.MIDATE = T.MIDATE) FROM TOTALPOWER T ORDER BY T.MIDATE"))
    EXPECT_NEAR(row[1].toDouble(), row[2].toDouble(), 1e-9)
        << "the plant's energy at " << Stamp(row[0]).toStdString();
  // RDB$DATABASE holds exactly one row, so the four totals arrive together in a single row.
  const auto sums = rows(
      "SELECT (SELECT SUM(MIPOWERKWH) FROM DAYENERGY), (SELECT SUM(MIPOWERKWHFIVE) FROM "
      "DETAILHISTORY), (SELECT SUM(MIROWS) FROM MIDAYENERGY), (SELECT COUNT(*) FROM "
      "DETAILHISTORY) FROM RDB$DATABASE");
  ASSERT_EQ(sums.size(), 1u);
  EXPECT_NEAR(sums[0][0].toDouble(), sums[0][1].toDouble(), 1e-9) << "the days' energy";
  EXPECT_EQ(sums[0][2].toLongLong(), sums[0][3].toLongLong()) << "the inverters' days' rows";
}

}  // namespace qzm::test
