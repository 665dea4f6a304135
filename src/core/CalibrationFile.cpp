/*
 * Parses a calibration file of sections and key=value lines and finds the text of a key and code
 * without searching. read() resets the index, loads the file into data_ and calls scan(), which
 * passes each entry to addEntry(). That stores only the offset and length of the value, so value()
 * returns views into data_ that must not outlive the next read().
 */
#include "CalibrationFile.h"

#include <QFile>

namespace qzm {

namespace {

struct KeyInfo {
  std::string_view section;
  std::string_view prefix;
};

// Indexed by Key, so the order must match that enumeration.
constexpr KeyInfo kKeys[CalibrationFile::kKeyCount] = {
    {"ADC", "ADC"}, {"VDC", "VDC"}, {"AAC", "AACA"}, {"AAC", "AACB"},
    {"VAC", "VAC"}, {"TMP", "TMP"}, {"PRT", "PRTA"}, {"PRT", "PRTB"},
};

constexpr std::string_view kSections[] = {"ADC", "VDC", "AAC", "VAC", "TMP", "PRT"};
constexpr int kNoSection = -1;

// Counting the carriage return as blank strips it from lines that end in CR LF.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Only a is raised to upper case, so b must already be upper case, as the table names are.
bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != b[i]) return false;
  return true;
}

int sectionIndex(std::string_view name) {
  for (int i = 0; i < static_cast<int>(std::size(kSections)); ++i)
    if (equalsNoCase(name, kSections[i])) return i;
  return kNoSection;
}

// Code 0..1023 written in decimal without padding, or -1.
int codeOf(std::string_view digits) {
  // "0" passes but "007" does not, so each code has one spelling; the limit of four digits also
  // keeps the sum from overflowing.
  if (digits.empty() || digits.size() > 4 || (digits.size() > 1 && digits[0] == '0')) return -1;
  int code = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    code = code * 10 + (c - '0');
  }
  return code < CalibrationFile::kCodes ? code : -1;
}

}  // namespace

// The views cover whole string literals, so data() is null-terminated.
const char* CalibrationFile::sectionName(Key key) {
  return kKeys[key].section.data();
}

const char* CalibrationFile::keyPrefix(Key key) {
  return kKeys[key].prefix.data();
}

bool CalibrationFile::read(const QString& path) {
  // The object is reused, so entries of the previous file must go first; a negative offset marks
  // an absent key.
  spans_.fill(Span{});
  counts_.fill(0);
  error_.clear();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    error_ = file.errorString();
    return false;
  }
  data_ = file.readAll();
  // readAll() does not report a failure itself, so the error state is checked and partial data
  // dropped.
  if (file.error() != QFileDevice::NoError) {
    error_ = file.errorString();
    data_.clear();
    return false;
  }
  scan();
  return true;
}

void CalibrationFile::scan() {
  const char* const begin = data_.constData();
  const std::string_view all(begin, static_cast<std::size_t>(data_.size()));
  int section = kNoSection;
  // Editors that save UTF-8 may put a byte-order mark before the first section.
  std::size_t pos = all.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  while (pos < all.size()) {
    std::size_t end = all.find('\n', pos);
    if (end == std::string_view::npos) end = all.size();
    const std::string_view line = trimmed(all.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      const std::size_t close = line.find(']');
      // An unknown or unclosed section name makes the lines below it skipped until the next
      // section.
      section = close == std::string_view::npos ? kNoSection
                                                : sectionIndex(trimmed(line.substr(1, close - 1)));
      continue;
    }
    if (section == kNoSection) continue;
    // The first equals sign splits the line: "adc5 = 1.25" gives key "adc5" and value "1.25".
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    addEntry(section, trimmed(line.substr(0, eq)), trimmed(line.substr(eq + 1)));
  }
}

void CalibrationFile::addEntry(int section, std::string_view key, std::string_view value) {
  for (int k = 0; k < kKeyCount; ++k) {
    const KeyInfo& info = kKeys[k];
    if (info.section != kSections[section] || key.size() <= info.prefix.size()) continue;
    if (!equalsNoCase(key.substr(0, info.prefix.size()), info.prefix)) continue;
    const int code = codeOf(key.substr(info.prefix.size()));
    if (code < 0) continue;  // "AACA5" must not be taken for a code of prefix "AAC"
    // Each key owns kCodes consecutive spans, the layout value() relies on.
    Span& span = spans_[static_cast<std::size_t>(k * kCodes + code)];
    if (span.offset >= 0) return;  // first occurrence wins
    span.offset = static_cast<std::int32_t>(value.data() - data_.constData());
    span.length = static_cast<std::int32_t>(value.size());
    // Repeats have returned above, so this counts distinct codes; an empty value counts as
    // present.
    ++counts_[k];
    return;
  }
}

std::optional<std::string_view> CalibrationFile::value(Key key, int code) const {
  // Without this check, code 1024 would read code 0 of the next key.
  if (code < 0 || code >= kCodes) return std::nullopt;
  const Span& span = spans_[static_cast<std::size_t>(key * kCodes + code)];
  if (span.offset < 0) return std::nullopt;
  return std::string_view(data_.constData() + span.offset, static_cast<std::size_t>(span.length));
}

}  // namespace qzm
