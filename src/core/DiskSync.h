#pragma once
// Bytes that must survive a power cut: written data forced onto the disk, and a folder's
// entries (a file made or renamed in it) likewise. The one place that speaks to the system
// for it.

#include <QString>

class QFile;

namespace qzm {

// False with the system's reason when the data could not be forced onto the disk.
bool SyncToDisk(QFile& file, QString* error);
// A folder's entries; where the system cannot do that, nothing is done.
bool SyncFolder(const QString& folder, QString* error);

}  // namespace qzm
