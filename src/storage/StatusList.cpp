/*
 * Turns the plant in memory into a list value, and such a value into the rows of DETAILLIST. The
 * two steps share nothing but that value, so the writing needs no access to the live plant. The
 * table is emptied and filled again; when the totals in memory cannot be relied on, the old rows'
 * energies are read first and carried over into the new ones.
 */
#include "StatusList.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include "DataModule.h"
#include "core/SharedState.h"

namespace qzm {

namespace {

// What DETAILLIST holds: per inverter (MIDATE, MIPOWERKWHDAY), and the plant's month, year
// and all-time totals (empty when no row has them).
struct StoredTotals {
  QHash<QString, std::pair<QVariant, QVariant>> days;
  QVariantList plant;
};

bool ReadStoredTotals(QSqlDatabase& sys, StoredTotals* stored, QString* error) {
  QSqlQuery q(sys);
  q.setForwardOnly(true);
  if (!q.exec(QStringLiteral("SELECT MIID, MIDATE, MIPOWERKWHDAY, MIPOWERKWHMONTH, "
                             "MIPOWERKWHYEAR, MIPOWERKWHALL FROM DETAILLIST"))) {
    if (error) *error = q.lastError().text();
    return false;
  }
  while (q.next()) {
    stored->days.insert(q.value(0).toString().trimmed(), {q.value(1), q.value(2)});
    // The plant totals repeat in the rows, so the first row with an all-time total supplies all
    // three; a month or year that is null there stays null.
    if (stored->plant.isEmpty() && !q.isNull(5))
      stored->plant = {q.value(3), q.value(4), q.value(5)};
  }
  return true;
}

}  // namespace

StatusList TakeStatusList(const PlantState& plant, const QDateTime& now, bool totalsLoaded) {
  StatusList list;
  // Cut to whole seconds: 14:05:09.873 becomes 14:05:09.
  list.stamp =
      QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
  list.PlantKwhMonth = plant.PlantKwhMonth;
  list.PlantKwhYear = plant.PlantKwhYear;
  list.PlantKwhAll = plant.PlantKwhAll;
  list.keepStoredTotals = !totalsLoaded;
  for (int i = 1; i <= plant.MaxInverterNum; ++i) {
    const InverterSlot& s = plant.slot(i);
    list.rows.push_back(
        {s.InverterID, s.InverterModel, s.InverterStatus, s.PatrolFlag, s.PowerTrack, s.KwhDay});
  }
  return list;
}

bool WriteStatusList(QSqlDatabase& sys, const StatusList& list, QString* error) {
  StoredTotals stored;
  // Has to come before the DELETE below, which removes the very rows it reads; a failed read
  // returns with the table still untouched.
  if (list.keepStoredTotals && !ReadStoredTotals(sys, &stored, error)) return false;
  const QVariantList plant =
      stored.plant.isEmpty() ? QVariantList{list.PlantKwhMonth, list.PlantKwhYear, list.PlantKwhAll}
                             : stored.plant;
  if (!ExecBound(sys, QStringLiteral("DELETE FROM DETAILLIST"), {}, error)) return false;
  QSqlQuery q(sys);
  if (!q.prepare(QStringLiteral("INSERT INTO DETAILLIST(MIID,MIMODEL,MISTATUS,MIPATROL,"
                                "MIPOWERTRACK,MIDATE,MIPOWERKWHDAY,MIPOWERKWHMONTH,"
                                "MIPOWERKWHYEAR,MIPOWERKWHALL) VALUES(?,?,?,?,?,?,?,?,?,?)"))) {
    if (error) *error = q.lastError().text();
    return false;
  }
  for (const StatusListRow& r : list.rows) {
    // Without keepStoredTotals the map is empty, so each row takes the list's stamp and day
    // energy. With it, an inverter not stored before still does, while a known one keeps its old
    // date and energy as a pair, so an old day's energy never gets today's date.
    const auto kept = stored.days.constFind(r.InverterID.trimmed());
    q.addBindValue(r.InverterID);
    q.addBindValue(r.InverterModel);
    q.addBindValue(r.InverterStatus);
    q.addBindValue(r.PatrolFlag ? 1 : 0);
    q.addBindValue(r.PowerTrack);
    q.addBindValue(kept != stored.days.cend() ? kept->first : QVariant(list.stamp));
    q.addBindValue(kept != stored.days.cend() ? kept->second : QVariant(r.KwhDay));
    // Fills the last three of the ten placeholders, hence the order month, year, all-time.
    for (const QVariant& total : plant) q.addBindValue(total);
    if (!q.exec()) {
      if (error) *error = q.lastError().text();
      return false;
    }
  }
  return true;
}

}  // namespace qzm
