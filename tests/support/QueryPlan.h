#pragma once
// The plan the database optimizer chooses for a statement, read through the client library
// (the Qt driver does not show it).

#include <QString>

namespace qzm {

// E.g. "PLAN (DETAILHISTORY ORDER IDX_A INDEX (IDX_B))"; an error text when it cannot prepare.
QString QueryPlan(const QString& file, const QString& sql);

}  // namespace qzm
