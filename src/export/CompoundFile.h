#pragma once
// The container of an Excel 97-2003 workbook: a compound file (version 3, 512-byte sectors)
// holding one stream. Streams under 4096 bytes would have to live in the mini stream, so a
// shorter stream is padded with zeros up to that size (readers stop at the workbook's end
// record).

#include <QByteArray>
#include <QString>

namespace qzm {

// The file bytes, or an empty array when the stream is too large for a file without
// extra allocation-table index sectors (about 6.8 MB).
QByteArray CompoundFile(const QString& streamName, QByteArray stream);

}  // namespace qzm
