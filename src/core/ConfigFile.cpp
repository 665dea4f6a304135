/*
 * Keeps an INI file as a list of text lines and edits that list in place. The constructor loads
 * the lines and notes those it cannot interpret; Value() and Set() both locate a setting through
 * find(), which rescans the lines on each call. Set() changes memory only, so Save() must follow
 * for a change to reach the disk.
 */
#include "ConfigFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qzm {

namespace {

bool IsComment(const QString& t) {
  return t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
}

bool IsSection(const QString& t) {
  return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'));
}

QString Unquoted(QString v) {
  v = v.trimmed();
  // The length test keeps a lone quote from counting as both ends. Blanks inside the quotes
  // survive, because trimming happens before they are removed.
  if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
    v = v.mid(1, v.size() - 2);
  return v;
}

// Only the first slash separates, so "A/b/c" means section "A" and key "b/c".
void Split(const QString& sectionKey, QString* section, QString* key) {
  *section = sectionKey.section(QLatin1Char('/'), 0, 0);
  *key = sectionKey.section(QLatin1Char('/'), 1);
}

}  // namespace

ConfigFile::ConfigFile(const QString& path) : path_(path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
  lines_ = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  // Splitting text that ends in a newline yields an empty last element; it is dropped because
  // Save() adds that newline back.
  if (!lines_.isEmpty() && lines_.last().isEmpty()) lines_.removeLast();
  const QString name = QFileInfo(path).fileName();
  for (int i = 0; i < lines_.size(); ++i) {
    const QString t = lines_[i].trimmed();
    if (IsComment(t) || IsSection(t)) continue;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    // Position 0 is not enough: "=5" has no key and is reported.
    if (eq > 0) continue;
    problems_ << QStringLiteral("%1 line %2: \"%3\" is not a setting").arg(name).arg(i + 1).arg(t);
  }
}

// The first match wins, so a later duplicate of a key is neither read nor rewritten.
int ConfigFile::find(const QString& section, const QString& key) const {
  QString current;
  for (int i = 0; i < lines_.size(); ++i) {
    const QString t = lines_[i].trimmed();
    if (IsSection(t)) {
      current = t.mid(1, t.size() - 2).trimmed();
      continue;
    }
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (IsComment(t) || eq <= 0) continue;
    if (current.compare(section, Qt::CaseInsensitive) == 0 &&
        t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
      return i;
  }
  return -1;
}

std::optional<QString> ConfigFile::Value(const QString& sectionKey) const {
  QString section, key;
  Split(sectionKey, &section, &key);
  const int i = find(section, key);
  if (i < 0) return std::nullopt;
  const QString t = lines_[i].trimmed();
  return Unquoted(t.mid(t.indexOf(QLatin1Char('=')) + 1));
}

void ConfigFile::Set(const QString& sectionKey, const QString& value) {
  QString section, key;
  Split(sectionKey, &section, &key);
  const QString line = key + QLatin1Char('=') + value;
  if (const int i = find(section, key); i >= 0) {
    lines_[i] = line;
    return;
  }
  // After the last line of the section, or in a new section at the end.
  int insertAt = -1;
  bool inside = false;
  for (int i = 0; i < lines_.size(); ++i) {
    const QString t = lines_[i].trimmed();
    if (IsSection(t)) inside = t.mid(1, t.size() - 2).trimmed() == section;
    // Blank lines do not move the insertion point, so a new setting goes above the blank lines
    // that separate sections.
    if (inside && !t.isEmpty()) insertAt = i + 1;
  }
  if (insertAt < 0) {
    if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty()) lines_ << QString();
    lines_ << QLatin1Char('[') + section + QLatin1Char(']') << line;
    return;
  }
  lines_.insert(insertAt, line);
}

bool ConfigFile::Save(QString* error) const {
  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
    if (error) *error = file.errorString();
    return false;
  }
  // QSaveFile writes to a temporary file and replaces the real one in commit(), so a failure keeps
  // the old file. Write errors are remembered and make commit() fail, so one check there is
  // enough.
  file.write((lines_.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
  if (!file.commit()) {
    if (error) *error = file.errorString();
    return false;
  }
  QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return true;
}

}  // namespace qzm
