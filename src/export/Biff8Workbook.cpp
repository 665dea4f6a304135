/*
 * Serialises one sheet into a BIFF8 workbook stream and wraps it in a compound file. Each record
 * body is built with Bytes and appended by Stream, which puts type and length in front. The
 * worksheet is written first into its own stream, because its cells fill the shared string table
 * that the globals must contain. The globals are then written and placed in front of it, and the
 * worksheet's position is patched into the sheet entry once their size is known.
 */
#include "Biff8Workbook.h"

#include <QHash>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <optional>

#include "CompoundFile.h"
#include "core/Sheet.h"

namespace qzm {

namespace {

// Record types.
constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kCodepage = 0x0042;
constexpr quint16 kWindow1 = 0x003D;
constexpr quint16 kFont = 0x0031;
constexpr quint16 kXf = 0x00E0;
constexpr quint16 kStyle = 0x0293;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kSst = 0x00FC;
constexpr quint16 kContinue = 0x003C;
constexpr quint16 kExtSst = 0x00FF;
constexpr quint16 kColInfo = 0x007D;
constexpr quint16 kDimensions = 0x0200;
constexpr quint16 kLabelSst = 0x00FD;
constexpr quint16 kNumber = 0x0203;
constexpr quint16 kRk = 0x027E;
constexpr quint16 kMulRk = 0x00BD;
constexpr quint16 kWindow2 = 0x023E;
constexpr quint16 kPane = 0x0041;
constexpr quint16 kMergedCells = 0x00E5;

// Largest body a BIFF8 record may have; the string table continues in CONTINUE records beyond it.
constexpr int kMaxRecordData = 8224;
// Each range takes 8 bytes after a 2-byte count: 2 + 1026 * 8 = 8210, which stays within
// kMaxRecordData.
constexpr int kMaxMergesPerRecord = 1026;
constexpr int kMaxRows = 65536;
constexpr int kMaxColumns = 256;
constexpr int kMaxTextLength = 32767;

// Cell formats: 0..14 the style formats every workbook carries, then ours.
constexpr quint16 kXfGeneral = 15;
constexpr quint16 kXfCentred = 16;
constexpr quint16 kXfHeader = 17;  // bold, centred
constexpr quint16 kXfRight = 18;

// Little-endian builder for record bodies. Each call returns the object, so fields can be chained
// in file order.
class Bytes {
 public:
  Bytes& u8(quint8 v) {
    b.append(static_cast<char>(v));
    return *this;
  }
  Bytes& u16(quint16 v) {
    char x[2];
    qToLittleEndian(v, x);
    b.append(x, 2);
    return *this;
  }
  Bytes& u32(quint32 v) {
    char x[4];
    qToLittleEndian(v, x);
    b.append(x, 4);
    return *this;
  }
  Bytes& f64(double v) {
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    char x[8];
    qToLittleEndian(bits, x);
    b.append(x, 8);
    return *this;
  }
  QByteArray b;
};

bool Compressible(const QString& text) {
  for (QChar c : text)
    if (c.unicode() > 0xFF) return false;
  return true;
}

// Characters of a text, one byte each when compressible, else UTF-16LE.
void AppendChars(QByteArray& out, const QString& text, int from, int count, bool wide) {
  // Without wide the high byte is dropped, so a caller must pass wide for a text that is not
  // Compressible.
  for (int i = from; i < from + count; ++i) {
    const quint16 u = text.at(i).unicode();
    out.append(static_cast<char>(u & 0xFF));
    if (wide) out.append(static_cast<char>(u >> 8));
  }
}

// A short text with a one-byte length (sheet and font names).
QByteArray ShortText(const QString& text) {
  // Cut first, so that the length fits its single byte and the width is chosen from the characters
  // actually written.
  const QString t = text.left(255);
  const bool wide = !Compressible(t);
  QByteArray out;
  out.append(static_cast<char>(t.size()));
  out.append(static_cast<char>(wide ? 1 : 0));
  AppendChars(out, t, 0, t.size(), wide);
  return out;
}

class Stream {
 public:
  // Returns the offset of the record's 4-byte header, not of its body; callers that patch or point
  // into the body add 4. The length field has 16 bits, so callers keep bodies within the record
  // limit.
  int record(quint16 type, const QByteArray& body) {
    const int at = data.size();
    Bytes h;
    h.u16(type).u16(static_cast<quint16>(body.size()));
    data += h.b;
    data += body;
    return at;
  }
  QByteArray data;
};

QByteArray Bof(quint16 kind) {
  Bytes b;
  // The kind is 0x0005 for the workbook globals and 0x0010 for a worksheet.
  b.u16(0x0600).u16(kind).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x06);
  return b.b;
}

QByteArray FontRecord(bool bold) {
  Bytes b;
  // Height is in twentieths of a point, so 200 is 10 pt; 700 and 400 are the bold and normal
  // weights.
  b.u16(200).u16(0).u16(0x7FFF).u16(bold ? 700 : 400).u16(0).u8(0).u8(0).u8(0).u8(0);
  b.b += ShortText(QStringLiteral("Arial"));
  return b.b;
}

QByteArray XfRecord(quint16 font, bool style, quint8 align, quint8 usedAttributes) {
  Bytes b;
  b.u16(font).u16(0);
  b.u16(style ? 0xFFF5 : 0x0001);  // locked; a style format has no parent
  b.u8(static_cast<quint8>(0x20 | align)).u8(0).u8(0).u8(usedAttributes);
  b.u32(0).u32(0).u16(0x20C0);  // no borders, default pattern colours
  return b.b;
}

// The RK form of a value when it is exact: a 30-bit integer, an integer hundredth, or a
// double whose low 34 bits are zero.
std::optional<quint32> RkValue(double v) {
  // The two lowest bits tell a reader how to decode: 2 marks an integer, 1 a value to be divided
  // by 100. Thus 5 becomes 5 * 4 + 2 = 22, and 12.34 becomes 1234 * 4 + 3 = 4939. Infinities and
  // NaN have no RK form.
  if (!std::isfinite(v)) return std::nullopt;
  constexpr double kLimit = 536870911.0;  // 2^29 - 1
  if (v == std::trunc(v) && std::fabs(v) <= kLimit)
    return (static_cast<quint32>(static_cast<qint32>(v)) << 2) | 0x2;
  const double hundred = std::round(v * 100.0);
  // Dividing back repeats what a reader does, so the hundredth form is taken only if it restores
  // the identical double.
  if (std::fabs(hundred) <= kLimit && hundred / 100.0 == v)
    return (static_cast<quint32>(static_cast<qint32>(hundred)) << 2) | 0x3;
  quint64 bits;
  std::memcpy(&bits, &v, sizeof bits);
  // The upper half of the double is stored with both flag bits zero. For example 2^30, too big for
  // the integer form, becomes 0x41D00000.
  if ((bits & 0x3FFFFFFFFull) == 0) return static_cast<quint32>(bits >> 32);
  return std::nullopt;
}

quint16 XfOf(const SheetCell& c, int row, int headerRows) {
  // Header rows win over the cell's own centring, and centring wins over the right alignment of
  // numbers.
  if (row < headerRows) return kXfHeader;
  if (c.centred) return kXfCentred;
  return c.kind == SheetCell::Number ? kXfRight : kXfGeneral;
}

// The shared string table: every distinct text once, in order of first use.
struct StringTable {
  int add(const QString& text) {
    // Cut before the lookup, so long texts that agree in their first 32767 characters share one
    // entry. total counts every use, while texts holds the distinct ones; the SST header needs
    // both.
    const QString t = text.left(kMaxTextLength);
    ++total;
    auto it = index.constFind(t);
    if (it != index.constEnd()) return it.value();
    index.insert(t, texts.size());
    texts << t;
    return texts.size() - 1;
  }
  QStringList texts;
  QHash<QString, int> index;
  int total = 0;
};

// SST and its CONTINUE records, texts split where a record fills up, and EXTSST.
void WriteStringTable(Stream& s, const StringTable& table) {
  const int count = table.texts.size();
  // Rounds count / 127 up, with a minimum of 8, so there are at most 127 buckets and EXTSST fits
  // one record. For 2000 texts this gives 16 per bucket and 125 buckets.
  const int perBucket = std::max(8, (count + 126) / 127);

  struct Mark {
    int record;
    int offset;
  };
  // Bodies are collected before anything is written, so a mark can only name a record's index and
  // an offset in its body; stream positions are known later.
  QList<QByteArray> records;
  QList<Mark> marks;
  Bytes head;
  head.u32(static_cast<quint32>(table.total)).u32(static_cast<quint32>(count));
  records << head.b;

  for (int i = 0; i < count; ++i) {
    const QString& t = table.texts.at(i);
    const bool wide = !Compressible(t);
    const int charSize = wide ? 2 : 1;
    // The length and flags stay together with at least one character.
    if (records.last().size() + 3 + charSize > kMaxRecordData) records << QByteArray();
    if (i % perBucket == 0)
      marks << Mark{static_cast<int>(records.size()) - 1, static_cast<int>(records.last().size())};
    QByteArray& r = records.last();
    Bytes h;
    h.u16(static_cast<quint16>(t.size())).u8(wide ? 1 : 0);
    r += h.b;
    int done = 0;
    while (true) {
      // Integer division leaves an odd last byte unused for wide texts, so no UTF-16 unit is split
      // across records.
      const int room = (kMaxRecordData - records.last().size()) / charSize;
      const int n = std::min(room, static_cast<int>(t.size()) - done);
      // Fetches the last record anew each time, since a continuation may have been added after r
      // was bound.
      AppendChars(records.last(), t, done, n, wide);
      done += n;
      // Tested before a continuation is added, so an empty text or one that ends exactly at the
      // limit leaves no stray flags byte behind.
      if (done >= t.size()) break;
      // A continued text starts its next record with its flags again.
      records << QByteArray(1, static_cast<char>(wide ? 1 : 0));
    }
  }

  QList<int> starts;
  for (int i = 0; i < records.size(); ++i)
    starts << s.record(i == 0 ? kSst : kContinue, records.at(i));

  // Each bucket gets the stream position of its first text and the offset within its record, both
  // counting the 4-byte header. The positions hold because the globals start the final stream.
  Bytes ext;
  ext.u16(static_cast<quint16>(perBucket));
  for (const Mark& m : marks)
    ext.u32(static_cast<quint32>(starts.at(m.record) + 4 + m.offset))
        .u16(static_cast<quint16>(4 + m.offset))
        .u16(0);
  s.record(kExtSst, ext.b);
}

// Writes the cells of a row from left to right and leaves empty ones out. For 5, 12.34 and 1/3 the
// first two share a MULRK, and 1/3 follows as a NUMBER.
void WriteRow(Stream& s, const Sheet& sheet, int row, int headerRows, StringTable& strings) {
  const int columns = sheet.columns();
  int c = 0;
  while (c < columns) {
    const SheetCell& cell = sheet.at(row, c);
    if (cell.kind == SheetCell::Empty) {
      ++c;
      continue;
    }
    const quint16 xf = XfOf(cell, row, headerRows);
    if (cell.kind == SheetCell::Text) {
      Bytes b;
      b.u16(static_cast<quint16>(row)).u16(static_cast<quint16>(c)).u16(xf);
      b.u32(static_cast<quint32>(strings.add(cell.text)));
      s.record(kLabelSst, b.b);
      ++c;
      continue;
    }
    // A run of numbers that all have an exact RK form goes into one MULRK.
    int end = c;
    while (end < columns && sheet.at(row, end).kind == SheetCell::Number &&
           RkValue(sheet.at(row, end).number))
      ++end;
    // A lone RK number falls through to the single-cell records below.
    if (end - c >= 2) {
      Bytes b;
      b.u16(static_cast<quint16>(row)).u16(static_cast<quint16>(c));
      for (int k = c; k < end; ++k)
        b.u16(XfOf(sheet.at(row, k), row, headerRows)).u32(*RkValue(sheet.at(row, k).number));
      // The closing field is the last column of the run, inclusive, while end is one past it.
      b.u16(static_cast<quint16>(end - 1));
      s.record(kMulRk, b.b);
      c = end;
      continue;
    }
    Bytes b;
    b.u16(static_cast<quint16>(row)).u16(static_cast<quint16>(c)).u16(xf);
    if (const auto rk = RkValue(cell.number)) {
      b.u32(*rk);
      s.record(kRk, b.b);
    } else {
      b.f64(cell.number);
      s.record(kNumber, b.b);
    }
    ++c;
  }
}

}  // namespace

QByteArray Biff8WorkbookStream(const Sheet& sheet, const QString& sheetName, int headerRows,
                               int headerColumns) {
  // The worksheet first: it fills the string table the globals carry.
  StringTable strings;
  Stream ws;
  ws.record(kBof, Bof(0x0010));
  for (int c = 0; c < sheet.columns(); ++c) {
    // Columns with no width entry, or one of zero or less, get no record and keep the default
    // width.
    if (sheet.widths.value(c) <= 0) continue;
    Bytes b;
    // Widths are in 1/256 of a character; the cap of 255 gives 65280, which still fits 16 bits.
    const int width = std::min(255, sheet.widths.at(c)) * 256;
    b.u16(static_cast<quint16>(c)).u16(static_cast<quint16>(c)).u16(static_cast<quint16>(width));
    b.u16(kXfGeneral).u16(0).u16(0);
    ws.record(kColInfo, b.b);
  }
  {
    Bytes b;
    // Row and column bounds here are one past the last used, so the plain counts are right.
    b.u32(0).u32(static_cast<quint32>(sheet.rows())).u16(0);
    b.u16(static_cast<quint16>(sheet.columns())).u16(0);
    ws.record(kDimensions, b.b);
  }
  for (int r = 0; r < sheet.rows(); ++r) WriteRow(ws, sheet, r, headerRows, strings);
  const bool frozen = headerRows > 0 || headerColumns > 0;
  {
    Bytes b;
    // Grid lines, headings, zero values, outline symbols, automatic grid colour, selected,
    // shown in page-break-free normal view; frozen panes when asked.
    b.u16(static_cast<quint16>(0x06B6 | (frozen ? 0x0108 : 0)));
    b.u16(0).u16(0).u16(0x40).u16(0).u16(0).u16(0).u32(0);
    ws.record(kWindow2, b.b);
  }
  if (frozen) {
    Bytes b;
    // For frozen panes the split is given in columns and rows, not in distances. Two header rows
    // alone give split 0/2, first scrolled row 2 and active pane 2, the lower left; with header
    // columns too it is 0, the lower right.
    b.u16(static_cast<quint16>(headerColumns)).u16(static_cast<quint16>(headerRows));
    b.u16(static_cast<quint16>(headerRows)).u16(static_cast<quint16>(headerColumns));
    b.u8(headerRows > 0 && headerColumns > 0 ? 0 : (headerRows > 0 ? 2 : 1)).u8(0);
    ws.record(kPane, b.b);
  }
  for (int first = 0; first < sheet.merges.size(); first += kMaxMergesPerRecord) {
    const int n = std::min(kMaxMergesPerRecord, static_cast<int>(sheet.merges.size()) - first);
    Bytes b;
    b.u16(static_cast<quint16>(n));
    for (int i = first; i < first + n; ++i) {
      const SheetMerge& m = sheet.merges.at(i);
      b.u16(static_cast<quint16>(m.firstRow)).u16(static_cast<quint16>(m.lastRow));
      b.u16(static_cast<quint16>(m.firstColumn)).u16(static_cast<quint16>(m.lastColumn));
    }
    ws.record(kMergedCells, b.b);
  }
  ws.record(kEof, {});

  Stream g;
  g.record(kBof, Bof(0x0005));
  {
    Bytes b;
    b.u16(1200);  // texts are UTF-16
    g.record(kCodepage, b.b);
  }
  {
    Bytes b;
    b.u16(0).u16(0).u16(0x4000).u16(0x2800).u16(0x0038).u16(0).u16(0).u16(1).u16(0x0258);
    g.record(kWindow1, b.b);
  }
  // Fonts 0..3 and 5 (index 4 does not exist in this format); 5 is the bold one.
  for (int i = 0; i < 4; ++i) g.record(kFont, FontRecord(false));
  g.record(kFont, FontRecord(true));
  // The order of these records defines the format numbers, so it must match the kXf constants: 15
  // style formats take 0 to 14, and ours start at 15.
  for (int i = 0; i < 15; ++i) g.record(kXf, XfRecord(0, true, 0, 0));
  g.record(kXf, XfRecord(0, false, 0, 0));     // 15 general
  g.record(kXf, XfRecord(0, false, 2, 0x10));  // 16 centred
  g.record(kXf, XfRecord(5, false, 2, 0x18));  // 17 bold centred
  g.record(kXf, XfRecord(0, false, 3, 0x10));  // 18 right
  {
    Bytes b;
    b.u16(0x8000).u8(0).u8(0xFF);  // the built-in style "Normal" on format 0
    g.record(kStyle, b.b);
  }
  Bytes sheetEntry;
  // The leading zero is a placeholder for the worksheet position, overwritten below at
  // boundSheetAt + 4, just past the record header.
  sheetEntry.u32(0).u8(0).u8(0);
  // Excel limits sheet names to 31 characters.
  sheetEntry.b += ShortText(sheetName.left(31));
  const int boundSheetAt = g.record(kBoundSheet, sheetEntry.b);
  WriteStringTable(g, strings);
  g.record(kEof, {});

  // The sheet entry holds the stream position of the worksheet's BOF.
  qToLittleEndian(static_cast<quint32>(g.data.size()), g.data.data() + boundSheetAt + 4);
  return g.data + ws.data;
}

QByteArray Biff8Workbook(const Sheet& sheet, const QString& sheetName, int headerRows,
                         int headerColumns) {
  // Row and column indexes are written as 16-bit fields. The stream function does not check these
  // limits itself. CompoundFile can also return an empty array when the stream is too long.
  if (sheet.rows() > kMaxRows || sheet.columns() > kMaxColumns) return {};
  return CompoundFile(QStringLiteral("Workbook"),
                      Biff8WorkbookStream(sheet, sheetName, headerRows, headerColumns));
}

}  // namespace qzm
