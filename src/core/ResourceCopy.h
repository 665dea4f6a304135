#pragma once
// An installation keeps its own copy of the resource file installed with the programs. A new
// version of the programs brings a new file; the copy follows it unless someone changed the
// copy on purpose. The checksum of what was copied is kept beside the copy to tell the two
// apart: a copy that still has it is the installed file of an earlier version.

#include <QString>

namespace qzm {

// The file beside `copyPath` that holds the checksum of the file it was copied from.
QString ResourceRecordOf(const QString& copyPath);

// Copies `packagedPath` to `copyPath` and records its checksum; false with a message naming
// the file when either cannot be written.
bool CopyResourceFile(const QString& packagedPath, const QString& copyPath, QString* error);

enum class ResourceRefresh {
  Unchanged,  // the copy is the installed file, or there is nothing to compare it with
  Refreshed,  // the copy was the earlier installed file and is the new one now
  Kept,       // the copy was changed here (or has no record) and differs: it stays
  Failed,     // the new file could not be written; the copy stays
};

// At the start: brings an unchanged copy up to the installed file. A missing copy stays
// missing (the windows then show no pictures). `message` says what was done for Refreshed,
// Kept and Failed.
ResourceRefresh RefreshResourceCopy(const QString& copyPath, const QString& packagedPath,
                                    QString* message);

}  // namespace qzm
