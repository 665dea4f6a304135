#pragma once
// One calibration file read whole and scanned in a single pass: for every key of the
// calibration format ("[VAC] VAC17=...") it records where the value text lies, so the
// loader converts values without any per-key search.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qzm {

class CalibrationFile {
 public:
  enum Key { ADC, VDC, AACA, AACB, VAC, TMP, PRTA, PRTB, kKeyCount };
  static constexpr int kCodes = 1024;

  // False when the file cannot be read (the reason in errorString()). Sections and keys match
  // without regard to case; the first occurrence of a key wins; "VAC017" is not "VAC17".
  bool read(const QString& path);
  const QString& errorString() const { return error_; }

  // How many of the codes 0..1023 the file holds for the key.
  int count(Key key) const { return counts_[key]; }

  // Trimmed value text of key + code, or nothing when the key is missing.
  std::optional<std::string_view> value(Key key, int code) const;

  static const char* sectionName(Key key);  // "AAC" for AACA and AACB
  static const char* keyPrefix(Key key);    // "AACA"

 private:
  void scan();
  void addEntry(int section, std::string_view key, std::string_view value);

  struct Span {
    std::int32_t offset = -1;  // -1: missing
    std::int32_t length = 0;
  };
  QByteArray data_;
  QString error_;
  std::array<Span, kKeyCount * kCodes> spans_{};
  std::array<int, kKeyCount> counts_{};
};

}  // namespace qzm
