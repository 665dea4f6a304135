#pragma once
// Bytes that must survive a power cut: written data forced onto the disk, and a folder's
// entries (a file made or renamed in it) likewise. The one place that speaks to the system
// for it.

#include <QString>

class QFile;

namespace qzm {

// False with the system's reason when the data could not be forced onto the disk.
bool SyncToDisk(QFile& file, QString* error);
// What was written to the file or folder `path` (a folder: its entries, a file made or
// renamed in it), by name; false with the reason. Where the system cannot sync a folder,
// nothing is done.
bool SyncPath(const QString& path, QString* error);
inline bool SyncFolder(const QString& folder, QString* error) {
  return SyncPath(folder, error);
}

}  // namespace qzm
