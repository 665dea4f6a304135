#pragma once
// The installation's resource file (the pictures of the splash and About windows). Qt's
// resource system trusts every offset in a registered file, so a damaged file would crash the
// station the first time a picture is read from it: the file is checked before it is
// registered.

#include <QByteArray>
#include <QString>

namespace qzm {

// True when `data` is a binary resource file whose every node, name and data block lies
// within it, whose folders form a tree with names a walk can follow, and whose packed entries
// claim no more than their bytes can unpack to; otherwise false with the reason.
bool IsSoundResourceData(const QByteArray& data, QString* reason);

// Registers the resource file at `path` when it is sound; otherwise false with a message that
// names the file. A missing file is not an error: the windows then show no pictures.
bool RegisterResourceFile(const QString& path, QString* error);

}  // namespace qzm
