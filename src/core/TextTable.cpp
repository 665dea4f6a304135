/*
 * Turns two compiled-in tab-separated files into one table of wordings and answers lookups from
 * it. The first lookup reads and parses both files and places each row by its number; later
 * lookups only index the result. A malformed line costs just that line: ParseTextFile records an
 * error and skips it, and Fill logs the error as a warning.
 */
#include "TextTable.h"

#include <QFile>
#include <QRegularExpression>
#include <QtDebug>
#include <array>

#include "TextTableFile.h"

// The resource lives in this static library; registering it here keeps every
// program that asks for a text independent of link order.
static void InitTextResource() {
  // Q_INIT_RESOURCE cannot be used inside a namespace, so this function stays at global scope.
  Q_INIT_RESOURCE(qzm_texts);
}

namespace qzm::TextTable {

namespace {

QString ParseError(int line, const QString& what) {
  return QStringLiteral("line %1: %2").arg(line).arg(what);
}

// One field must be a double-quoted wording without tab.
bool Unquote(const QString& field, QString& wording) {
  // A lone quote both starts and ends with a quote, so the length check is what refuses it. Quotes
  // further inside are kept as part of the wording.
  if (field.size() < 2 || !field.startsWith(u'"') || !field.endsWith(u'"')) return false;
  wording = field.mid(1, field.size() - 2);
  return true;
}

// A text's name in the code: CamelCase, as the generated constants are.
bool IsName(const QString& field) {
  static const QRegularExpression name(QStringLiteral("^[A-Z][A-Za-z0-9]*$"));
  return name.match(field).hasMatch();
}

using Wordings = std::array<QString, 3>;
// `numbered` is indexed by the text number itself, `own` by the number less 1001, so text 1001
// sits in slot 0. Slots without a row keep empty wordings.
struct Table {
  std::array<Wordings, kLastText + 1> numbered;
  std::array<Wordings, kLastOwnText - kFirstOwnText + 1> own;
};

// Rows of one file whose numbers lie in [first, last], placed at number - first.
template <std::size_t N>
void Fill(std::array<Wordings, N>& into, const QByteArray& content, int first, int last) {
  // Rows outside the range are dropped without a warning, and of two rows with the same number the
  // later one wins. The range must not span more than N numbers, or the index runs past the array.
  const TextFile file = ParseTextFile(content);
  for (const QString& error : file.errors) qWarning("interface texts: %s", qPrintable(error));
  for (const TextRow& row : file.rows)
    if (row.number >= first && row.number <= last) into[row.number - first] = row.wording;
}

Table BuildTable() {
  Table table;
  Fill(table.numbered, BuiltInTextFile(), 0, kLastText);
  Fill(table.own, BuiltInOwnTextFile(), kFirstOwnText, kLastOwnText);
  return table;
}

// Null for a number outside both ranges; a number inside them without a row gives empty wordings
// instead. The pointer leads into the static table, so it stays valid after the call.
const Wordings* WordingsOf(int n) {
  static const Table table = BuildTable();  // parsed once, on first use
  if (n >= kFirstText && n <= kLastText) return &table.numbered[n];
  if (n >= kFirstOwnText && n <= kLastOwnText) return &table.own[n - kFirstOwnText];
  return nullptr;
}

}  // namespace

TextFile ParseTextFile(const QByteArray& content) {
  TextFile file;
  const QStringList lines = QString::fromUtf8(content).split(u'\n');
  for (int i = 0; i < lines.size(); ++i) {
    const int lineNo = i + 1;
    QString line = lines[i];
    if (line.endsWith(u'\r')) line.chop(1);  // a copy saved with Windows line ends
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    QStringList fields = line.split(u'\t');
    if (fields.size() != 4 && fields.size() != 5) {
      file.errors << ParseError(
          lineNo,
          QStringLiteral("expected 4 or 5 tab-separated fields, found %1").arg(fields.size()));
      continue;
    }
    TextRow row;
    row.line = lineNo;
    bool numberOk = false;
    row.number = fields[0].toInt(&numberOk);
    if (!numberOk) {
      file.errors << ParseError(lineNo, QStringLiteral("bad number \"%1\"").arg(fields[0]));
      continue;
    }
    // Taking the name out leaves the wordings in fields 1 to 3, whichever form the line has.
    if (fields.size() == 5) {
      row.name = fields.takeAt(1);
      if (!IsName(row.name)) {
        file.errors << ParseError(lineNo, QStringLiteral("bad name \"%1\"").arg(row.name));
        continue;
      }
    }
    bool quotedOk = true;
    // One badly quoted wording drops the whole row, so a text is never stored with only some of
    // its languages.
    for (int k = 0; k < 3; ++k) quotedOk = Unquote(fields[k + 1], row.wording[k]) && quotedOk;
    if (!quotedOk) {
      file.errors << ParseError(lineNo, QStringLiteral("wording not in double quotes"));
      continue;
    }
    file.rows << row;
  }
  return file;
}

namespace {

// A missing resource gives empty content, which parses to no rows, so its texts read as "" and the
// program goes on.
QByteArray ReadResource(const QString& path) {
  InitTextResource();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    qWarning("interface texts: resource %s missing", qPrintable(path));
    return {};
  }
  return file.readAll();
}

}  // namespace

QByteArray BuiltInTextFile() {
  return ReadResource(QStringLiteral(":/qzm/texts/texts.tsv"));
}

QByteArray BuiltInOwnTextFile() {
  return ReadResource(QStringLiteral(":/qzm/texts/station.tsv"));
}

QString text(int n, int language) {
  const Wordings* w = WordingsOf(n);
  if (!w) return {};
  switch (language) {
    case 0:
    case 1:
      return (*w)[0];
    case 2:
      return (*w)[1];
    case 3:
      return (*w)[2];
    default:
      return {};
  }
}

// At each position the first matching key in the list wins, so a key that begins another one must
// come after it. Inserted values are not searched again: "f%/e%" with f% as "e%" and e% as "3"
// gives "e%/3".
QString fill(const QString& text, const std::vector<std::pair<QString, QString>>& values) {
  QString out;
  for (qsizetype i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& [key, value] : values) {
      // An empty key would match everywhere without moving i on, and the loop would not end.
      if (key.isEmpty() || !QStringView(text).mid(i).startsWith(key)) continue;
      out += value;
      i += key.size();
      replaced = true;
      break;
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

}  // namespace qzm::TextTable
