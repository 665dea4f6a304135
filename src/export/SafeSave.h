#pragma once
// Replaces a file only with complete contents: the bytes go to a temporary file in the same
// folder, which is synced and renamed over the target only after every write, the sync and
// the close succeeded. On any failure (a full disk, an I/O error) the temporary file is
// removed and the target stays as it was. A symbolic link stays a link: the file it names
// is replaced. A target that is no regular file (a device such as /dev/full, a pipe) cannot
// be replaced and is written in place; a write it refuses is a failure there too.

#include <QByteArray>
#include <QString>

namespace qzm {

// True once every byte is written (and, for a file, on disk under its name); false with the
// reason in *error ("No space left on device") otherwise.
bool SaveReplacing(const QString& path, const QByteArray& contents, QString* error);

}  // namespace qzm
