#include "CsvText.h"

#include <QString>

#include "core/Sheet.h"

namespace qzm {

namespace {

// A text a spreadsheet program would take for a number and show otherwise ("8E01" as 80,
// "0201" as 201) is written as a formula of that text, which every spreadsheet program shows
// as written. Texts that would be shown unchanged ("2001") stay plain for scripts.
QString TextField(const QString& text) {
  bool number = false;
  const double value = text.toDouble(&number);
  if (!number || QString::number(value, 'g', 17) == text) return text;
  return QStringLiteral("=\"") + text + QLatin1Char('"');
}

QString Field(const QString& text) {
  if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
      !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
    return text;
  QString quoted = text;
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace

QByteArray CsvText(const Sheet& sheet) {
  QString text;
  for (int r = 0; r < sheet.rows(); ++r) {
    for (int c = 0; c < sheet.columns(); ++c) {
      if (c > 0) text += QLatin1Char(',');
      const SheetCell& cell = sheet.at(r, c);
      text += cell.kind == SheetCell::Text && !cell.text.contains(QLatin1Char('"'))
                  ? Field(TextField(cell.text))
                  : Field(cell.text);
    }
    text += QStringLiteral("\r\n");
  }
  return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

}  // namespace qzm
