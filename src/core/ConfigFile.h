#pragma once
// The installation's configuration file "qzmsys.cfg" (INI: "[Section]" lines, "key=value" lines,
// comments starting with ';' or '#'). Read by hand rather than through QSettings, so that a
// change rewrites only its own line and keeps the operator's comments and layout, and so that
// lines the station cannot read are reported instead of dropped.

#include <QString>
#include <QStringList>

#include <optional>

namespace qzm {

class ConfigFile {
 public:
  // Reads the file; a missing file is empty. Lines that are none of the above are kept as they
  // are and listed by Problems().
  explicit ConfigFile(const QString& path);

  // The value of "Section/Key" (surrounding blanks and double quotes removed), if present.
  std::optional<QString> Value(const QString& sectionKey) const;
  // Sets "Section/Key": its line is rewritten, or a line is added to its section (the section
  // is added at the end when missing).
  void Set(const QString& sectionKey, const QString& value);
  // Writes the file whole, readable and writable by its owner only (it may hold the database
  // password). False with the reason when it cannot be written.
  bool Save(QString* error = nullptr) const;

  // "qzmsys.cfg line 7: ..." for every line that could not be read.
  const QStringList& Problems() const { return problems_; }
  QString Path() const { return path_; }

 private:
  int find(const QString& section, const QString& key) const;
  QString path_;
  QStringList lines_;
  QStringList problems_;
};

}  // namespace qzm
