/*
 * Writes through QSaveFile, so the target changes only at a successful commit.
 */
#include "SafeSave.h"

#include <QSaveFile>

namespace qzm {

bool SaveReplacing(const QString& path, const QByteArray& contents, QString* error) {
  QSaveFile file(path);
  // Never fall back to writing the target in place.
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly)) {
    if (error) *error = file.errorString();
    return false;
  }
  // A short write counts as a failure too, and returning before commit leaves the target alone.
  if (file.write(contents) != contents.size()) {
    if (error) *error = file.errorString();
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) {
    if (error) *error = file.errorString();
    return false;
  }
  return true;
}

}  // namespace qzm
