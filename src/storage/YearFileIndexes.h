#pragma once
// The indexes the reads of a year file rely on. The station needs no keys or indexes to be
// correct, so year files from an earlier installation or a restored backup may have none;
// without them every read of a day walks the whole year. They are made where missing, on a
// connection of their own (a year of history takes minutes), and the reads only ever name an
// index the file's own catalogue holds.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <vector>

namespace qzm {

struct IndexDefinition {
  QString name;  // from our own fixed list
  QString table;
  QStringList columns;
};

// The history and total tables' indexes, as the year-file template has them.
const std::vector<IndexDefinition>& YearFileIndexes();

// Name of an active ascending index of `table` on exactly `columns` (in that order), from the
// file's catalogue; empty when there is none or the catalogue cannot be read.
QString IndexOn(QSqlDatabase& con, const QString& table, const QStringList& columns);

// The definitions whose tables exist in the file but that no index serves yet.
bool MissingIndexes(QSqlDatabase& con, std::vector<IndexDefinition>* missing, QString* error);

// Makes those of `missing` that the file of `con` still lacks, one build in the process at a
// time; returns when they are built.
bool BuildIndexesOn(QSqlDatabase& con, const std::vector<IndexDefinition>& missing, QString* error);
// The same through a connection of its own to the file of `like` (same file, user, options).
bool BuildIndexes(const QSqlDatabase& like, const std::vector<IndexDefinition>& missing,
                  QString* error);

// An identifier from our own lists or a file's catalogue, quoted for splicing into SQL.
QString QuotedName(const QString& name);

}  // namespace qzm
