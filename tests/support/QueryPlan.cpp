/*
 * Attaches to the file, prepares the statement without executing it and reads back the plan. The
 * calls return nonzero on failure, which ends the chain and leaves "error" as the result.
 */
#include "QueryPlan.h"

#include <QFile>

#include <ibase.h>

namespace qzm {

QString QueryPlan(const QString& file, const QString& sql) {
  ISC_STATUS_ARRAY status{};
  isc_db_handle db = 0;
  isc_tr_handle tr = 0;
  isc_stmt_handle stmt = 0;
  // The 6 is the length of the name after it and must change with it.
  const char dpb[] = {isc_dpb_version1, isc_dpb_user_name, 6, 'S', 'Y', 'S', 'D', 'B', 'A'};
  const QByteArray path = QFile::encodeName(file);
  const QByteArray text = sql.toUtf8();
  QString plan = QStringLiteral("error");
  if (!isc_attach_database(status, 0, path.constData(), &db, sizeof dpb, dpb)) {
    if (!isc_start_transaction(status, &tr, 1, &db, 0, nullptr) &&
        !isc_dsql_allocate_statement(status, &db, &stmt) &&
        !isc_dsql_prepare(status, &tr, &stmt, 0, text.constData(), 3, nullptr)) {
      const char items[] = {isc_info_sql_get_plan};
      char buffer[4096] = {};
      if (!isc_dsql_sql_info(status, &stmt, sizeof items, items, sizeof buffer, buffer) &&
          buffer[0] == isc_info_sql_get_plan) {
        // The reply is the item byte, a two-byte length with the low byte first, then the text, so
        // bytes 44 and 1 mean 300 characters.
        const int length = static_cast<int>(isc_vax_integer(buffer + 1, 2));
        plan = QString::fromLatin1(buffer + 3, length).simplified();
      }
      isc_dsql_free_statement(status, &stmt, DSQL_drop);
    }
    if (tr) isc_commit_transaction(status, &tr);
    isc_detach_database(status, &db);
  }
  return plan;
}

}  // namespace qzm
