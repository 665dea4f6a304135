/*
 * Copies a packaged file, records its SHA-256 checksum beside the copy and later decides from that
 * record whether the copy may be replaced. RefreshResourceCopy overwrites only a copy that differs
 * from the packaged file but still matches its record. CopyResourceFile overwrites without that
 * check.
 */
#include "ResourceCopy.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace qzm {

namespace {

std::optional<QByteArray> ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

QByteArray ChecksumOf(const QByteArray& data) {
  return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// A missing or unreadable record gives an empty array, which equals no checksum, so a differing
// copy then counts as changed. The trim drops the newline written after the checksum.
QByteArray RecordedChecksum(const QString& copyPath) {
  return ReadAll(ResourceRecordOf(copyPath)).value_or(QByteArray()).trimmed();
}

// Written whole or not at all: a start cut short leaves the earlier file in place.
bool WriteWhole(const QString& path, const QByteArray& data, QString* error) {
  // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed step
  // before that leaves the target as it was.
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
    return true;
  if (error) *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
  return false;
}

bool WriteCopy(const QString& copyPath, const QByteArray& data, QString* error) {
  // The copy goes first: if its record then fails, the copy equals the packaged file and the next
  // refresh can write the checksum. In the other order, a failed copy would leave the old file
  // beside a record it does not match, and it would be kept as changed.
  return WriteWhole(copyPath, data, error) &&
         WriteWhole(ResourceRecordOf(copyPath), ChecksumOf(data) + '\n', error);
}

}  // namespace

QString ResourceRecordOf(const QString& copyPath) {
  return copyPath + QStringLiteral(".sha256");
}

bool CopyResourceFile(const QString& packagedPath, const QString& copyPath, QString* error) {
  const std::optional<QByteArray> packaged = ReadAll(packagedPath);
  if (!packaged) {
    if (error) *error = QStringLiteral("cannot read %1").arg(packagedPath);
    return false;
  }
  return WriteCopy(copyPath, *packaged, error);
}

ResourceRefresh RefreshResourceCopy(const QString& copyPath, const QString& packagedPath,
                                    QString* message) {
  const std::optional<QByteArray> packaged = ReadAll(packagedPath);
  const std::optional<QByteArray> copy = ReadAll(copyPath);
  // Without both files there is nothing to compare, and a missing copy is not created here.
  if (!packaged || !copy) return ResourceRefresh::Unchanged;
  const QByteArray copySum = ChecksumOf(*copy);
  const QByteArray recorded = RecordedChecksum(copyPath);
  if (*copy == *packaged) {
    // A copy made before checksums were recorded is known from here on.
    if (recorded != copySum) WriteWhole(ResourceRecordOf(copyPath), copySum + '\n', nullptr);
    return ResourceRefresh::Unchanged;
  }
  if (recorded != copySum) {
    if (message) {
      *message =
          QStringLiteral(
              "The resource file %1 differs from the installed %2 and is kept: it was "
              "changed here%3.")
              .arg(copyPath, packagedPath,
                   recorded.isEmpty() ? QStringLiteral(" or by an earlier version") : QString());
    }
    return ResourceRefresh::Kept;
  }
  QString error;
  if (!WriteCopy(copyPath, *packaged, &error)) {
    if (message) *message = QStringLiteral("The resource file was not refreshed: %1").arg(error);
    return ResourceRefresh::Failed;
  }
  if (message)
    *message =
        QStringLiteral("The resource file %1 was refreshed from %2.").arg(copyPath, packagedPath);
  return ResourceRefresh::Refreshed;
}

}  // namespace qzm
