#pragma once
// Replaces a file only with complete contents: the bytes go to a temporary file in the same
// folder, which is renamed over the target after the last byte is written. On any failure
// the target stays as it was.

#include <QByteArray>
#include <QString>

namespace qzm {

bool SaveReplacing(const QString& path, const QByteArray& contents, QString* error);

}  // namespace qzm
