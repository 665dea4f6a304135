#pragma once
// One cycle record into its year file: the history rows and the plant's row in one
// transaction, so the plant total never stands without the history it sums (the per-day
// tables follow the history rows by their triggers, in the same transaction).
// Writing is idempotent: rows the file already holds under the record's stamp (a record
// committed before a cut left it in the journal) are not written again, and the plant's row
// then gains only the rows that are new.

#include <QSqlDatabase>
#include <QString>

#include <vector>

#include "core/CycleRecord.h"

namespace qzm {

// The record's rows that the file does not hold yet.
bool UnrecordedRows(QSqlDatabase& con, const CycleRecord& record,
                    std::vector<const HistoryRow*>* rows, QString* error);

// Writes what the file does not hold yet, inside the caller's transaction; *written rows.
// *refused tells a failure that no retry can mend: the file will not take these values
// (a value too long or too large for its column), as opposed to a database that is away,
// full or busy.
bool WriteCycleRows(QSqlDatabase& con, const CycleRecord& record, int* written, QString* error,
                    bool* refused = nullptr);

// The same in a transaction of its own, committed or rolled back.
bool WriteCycle(QSqlDatabase& con, const CycleRecord& record, int* written, QString* error,
                bool* refused = nullptr);

}  // namespace qzm
