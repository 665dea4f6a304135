/*
 * Loads the calibration files of six inverter models into fixed-point tables and turns raw codes
 * into calibrated values. LoadCalibration clears the tables, then walks rows and models and stores
 * each file's entries by model, quantity, row and code. Files, folders and sections that are
 * absent or incomplete are collected in problems_ while their entries stay 0; a measurement value
 * that is not a number stops the load. The look-ups read those tables and change nothing, so they
 * need a successful load first. CalibrationProblemText puts a collected problem into words.
 */
#include "Calibration.h"

#include "CalibrationFile.h"
#include "Conversions.h"
#include "TextTable.h"
#include "Texts.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace qzm {

namespace {

constexpr int kModels = 6;
constexpr int kRows = kCalibrationRows;
// The extra entry gives code 1024 a place of its own: extrapolation starts at 1025, so without it
// code 1024 would read code 0 of the next row.
constexpr int kEntries = kCalibrationCodes + 1;  // entry 1024 exists but is never loaded
constexpr Fixed4 k170Volts = 1700000;

// The fixed-point tables of each model, in this order.
enum Quantity { QAdc, QVdc, QAaca, QAacb, QVac, QPrta, QPrtb, kQuantities };

// Indexed by model - 1, so the order here fixes the model numbers: model 1 is MI295, whose file
// also supplies the temperatures.
const char* const kFileNames[kModels] = {"MI295.cfg", "MI300.cfg", "MI350.cfg",
                                         "MI600.cfg", "MI800.cfg", "MI1200.cfg"};

// Whole number or 0, as temperatures are read.
std::int32_t integerOrZero(std::string_view text) {
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars takes a minus sign but no plus, so a leading plus is skipped by hand.
  if (first != last && *first == '+') ++first;
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(first, last, value);
  // The whole text must be consumed: "12.5" stops at the point and gives 0, as do an empty text
  // and a number too large for 32 bits.
  return ec == std::errc() && end == last && first != last ? value : 0;
}

// 108.2 plus 0.4 per code above 1024, in exact integer arithmetic.
Fixed4 extrapolated(int code) {
  // Both terms are x10000: code 1030 gives 6 x 4000 + 1082000 = 1106000, that is 110.6.
  return static_cast<Fixed4>(code - 1024) * 4000 + 1082000;
}

// The sections of a file with the keys each holds; TMP counts in the MI295 files only, the
// other files' temperatures are never read.
struct Section {
  const char* name;
  CalibrationFile::Key keys[2];
  int keyCount;
};
constexpr Section kSections[] = {
    {"ADC", {CalibrationFile::ADC}, 1},
    {"VDC", {CalibrationFile::VDC}, 1},
    {"AAC", {CalibrationFile::AACA, CalibrationFile::AACB}, 2},
    {"VAC", {CalibrationFile::VAC}, 1},
    {"TMP", {CalibrationFile::TMP}, 1},
    {"PRT", {CalibrationFile::PRTA, CalibrationFile::PRTB}, 2},
};

// What a read file lacks; nothing when every section holds every code.
std::optional<CalibrationProblem> DamageOf(const CalibrationFile& file, int model,
                                           const QString& name) {
  CalibrationProblem problem;
  problem.kind = CalibrationProblem::Damaged;
  problem.file = name;
  for (const Section& section : kSections) {
    if (section.keys[0] == CalibrationFile::TMP && model != 1) continue;
    int fewest = kCalibrationCodes;
    int most = 0;
    for (int k = 0; k < section.keyCount; ++k) {
      fewest = std::min(fewest, file.count(section.keys[k]));
      most = std::max(most, file.count(section.keys[k]));
    }
    const QString label = QStringLiteral("[%1]").arg(QLatin1String(section.name));
    // A section is missing only when none of its keys holds a code. With 1024 AACA codes and no
    // AACB code, most is 1024 and fewest is 0, so it is listed as incomplete: "[AAC] 0/1024".
    if (most == 0)
      problem.missingSections << label;
    else if (fewest < kCalibrationCodes)
      problem.incompleteSections
          << QStringLiteral("%1 %2/%3").arg(label).arg(fewest).arg(kCalibrationCodes);
  }
  if (problem.missingSections.isEmpty() && problem.incompleteSections.isEmpty()) return {};
  return problem;
}

}  // namespace

QString CalibrationProblemText(const CalibrationProblem& p, const SystemSettings& settings) {
  const auto text = [&](int n, const QString& sections = {}) {
    return TextTable::fill(LangText(settings, n), {{QStringLiteral("f%"), p.file},
                                                   {QStringLiteral("e%"), p.reason},
                                                   {QStringLiteral("s%"), sections}});
  };
  switch (p.kind) {
    case CalibrationProblem::Missing:
      return text(Txt::CalibrationMissing);
    case CalibrationProblem::Unreadable:
      return text(Txt::CalibrationUnreadable);
    case CalibrationProblem::Damaged:
      break;
  }
  // A damaged file can have both kinds of gap, so the result is one or two texts joined by a
  // space.
  QStringList lines;
  if (!p.missingSections.isEmpty())
    lines << text(Txt::CalibrationSectionsMissing, p.missingSections.join(QStringLiteral(", ")));
  if (!p.incompleteSections.isEmpty())
    lines << text(Txt::CalibrationSectionsIncomplete,
                  p.incompleteSections.join(QStringLiteral(", ")));
  return lines.join(QLatin1Char(' '));
}

struct Calibration::Tables {
  std::vector<Fixed4> values = std::vector<Fixed4>(kModels * kQuantities * kRows * kEntries);
  std::vector<std::int32_t> tmp = std::vector<std::int32_t>(kRows * kEntries);

  // Codes of one row lie side by side, then rows, quantities and models. Model 2, QVdc, row 3,
  // code 5 is ((1 x 7 + 1) x 10 + 3) x 1025 + 5 = 85080. Nothing is range-checked here; callers
  // must do it first.
  static std::size_t index(int model, Quantity q, int row, int code) {
    return static_cast<std::size_t>((((model - 1) * kQuantities + q) * kRows + row) * kEntries +
                                    code);
  }
  Fixed4& at(int model, Quantity q, int row, int code) {
    return values[index(model, q, row, code)];
  }
  Fixed4 at(int model, Quantity q, int row, int code) const {
    return values[index(model, q, row, code)];
  }

  // The rule shared by the measurement look-ups.
  Fixed4 measured(Quantity q, int model, int code, int row) const {
    // The order of the tests matters: an unknown model gives 0 even for a high code, while a code
    // above 1024 is extrapolated before the row is looked at. The row and code test then keeps
    // index() inside the vector.
    if (model < 1 || model > kModels) return 0;
    if (code > kCalibrationCodes) return extrapolated(code);
    if (row < 0 || row >= kRows || code < 0) return 0;
    const Fixed4 v = at(model, q, row, code);
    return v < 0 ? 0 : v;
  }
};

QString CalibrationFileName(int model, int row) {
  // The model is checked because it indexes kFileNames; the row goes into the name as given.
  if (model < 1 || model > kModels) return {};
  return QStringLiteral("MIArray/MIArray%1/%2").arg(row).arg(kFileNames[model - 1]);
}

// Constructor and destructor are defined here because unique_ptr needs the complete Tables type to
// delete it, and the header only declares it.
Calibration::Calibration() : t_(std::make_unique<Tables>()) {}

Calibration::~Calibration() = default;

// False comes only from a value that is not a number. The tables then hold just what was stored
// before it, so they must not be used after a failure.
bool Calibration::LoadCalibration(const QString& homeDir, QString* error) {
  // Clear everything, so a reload never keeps values of files that are gone.
  std::fill(t_->values.begin(), t_->values.end(), 0);
  std::fill(t_->tmp.begin(), t_->tmp.end(), 0);

  static constexpr struct {
    CalibrationFile::Key key;
    Quantity quantity;
  } kOrder[] = {
      {CalibrationFile::ADC, QAdc},   {CalibrationFile::VDC, QVdc}, {CalibrationFile::AACA, QAaca},
      {CalibrationFile::AACB, QAacb}, {CalibrationFile::VAC, QVac}, {CalibrationFile::PRTA, QPrta},
      {CalibrationFile::PRTB, QPrtb},
  };

  problems_.clear();
  const QDir home(homeDir);
  // The kind keeps its default, Missing, so only the name is set.
  const auto missing = [&](const QString& name) {
    CalibrationProblem problem;
    problem.file = name;
    problems_.push_back(problem);
  };
  // A folder that is not there is named once, not each file it would hold.
  const QString all = QFileInfo(CalibrationFileName(1, 0)).path().section(QLatin1Char('/'), 0, 0);
  const bool none = !QFileInfo::exists(home.filePath(all));
  if (none) missing(all);
  CalibrationFile file;
  for (int row = 0; row < kRows && !none; ++row) {
    const QString folder = QFileInfo(CalibrationFileName(1, row)).path();
    // A missing row folder is one problem instead of six, and the other rows are still loaded.
    if (!QFileInfo::exists(home.filePath(folder))) {
      missing(folder);
      continue;
    }
    for (int model = 1; model <= kModels; ++model) {
      const QString name = CalibrationFileName(model, row);
      const QString path = home.filePath(name);
      if (!QFileInfo::exists(path)) {
        missing(name);
        continue;
      }
      // One CalibrationFile serves all files: read() replaces its contents, so texts taken from
      // value() must be used up before the next read.
      if (!file.read(path)) {
        CalibrationProblem problem;
        problem.kind = CalibrationProblem::Unreadable;
        problem.file = name;
        problem.reason = file.errorString();
        problems_.push_back(problem);
        continue;
      }
      // Damage is only recorded; the codes that are present are still loaded below.
      if (auto damage = DamageOf(file, model, name)) problems_.push_back(*damage);
      for (int code = 0; code < kCalibrationCodes; ++code) {
        for (const auto& item : kOrder) {
          const auto text = file.value(item.key, code);
          if (!text) continue;  // a missing key reads as 0
          bool ok = false;
          const Fixed4 v = DecTextToFixed4(text->data(), text->size(), &ok);
          if (!ok) {
            if (error) {
              *error =
                  QStringLiteral("%1: [%2] %3%4 = '%5' is not a number")
                      .arg(name, QLatin1String(CalibrationFile::sectionName(item.key)),
                           QLatin1String(CalibrationFile::keyPrefix(item.key)))
                      .arg(code)
                      .arg(QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size())));
            }
            return false;
          }
          t_->at(model, item.quantity, row, code) = v;
        }
        if (model == 1) {  // the temperature table is shared and comes from the MI295 file
          // Unlike the quantities above, an unusable temperature does not fail the load.
          const auto text = file.value(CalibrationFile::TMP, code);
          t_->tmp[static_cast<std::size_t>(row * kEntries + code)] =
              text ? integerOrZero(*text) : 0;
        }
      }
    }
  }
  if (error) error->clear();
  return true;
}

Fixed4 Calibration::CalDcCurrent(int model, int code, int row) const {
  return t_->measured(QAdc, model, code, row);
}

Fixed4 Calibration::CalDcVoltage(int model, int code, int row) const {
  return t_->measured(QVdc, model, code, row);
}

Fixed4 Calibration::CalAcVoltage(int model, int code, int row) const {
  return t_->measured(QVac, model, code, row);
}

Fixed4 Calibration::CalAcCurrent(int model, int code, int row, Fixed4 acVoltage) const {
  // Exactly 170.0 V already selects AACB here, whereas CalPower still uses PRTA at that voltage.
  return t_->measured(acVoltage >= k170Volts ? QAacb : QAaca, model, code, row);
}

Fixed4 Calibration::CalPower(int model, int code, int row, Fixed4 acVoltage,
                             Fixed4 rawPower) const {
  // The 99 % stands only where no table entry can be addressed, a row outside 0..9 included. A
  // code whose file or key was missing has the factor 0, so its power becomes 0. For example, raw
  // 2500000 (250 W) with factor 985000 (98.5 %) gives 2462500, or 246.25 W.
  Fixed4 factor = 990000;  // 99 %
  if (model >= 1 && model <= kModels && code >= 0 && code < kCalibrationCodes && row >= 0 &&
      row < kRows)
    factor = t_->at(model, acVoltage > k170Volts ? QPrtb : QPrta, row, code);
  // raw x factor% / 10000 with one correctly rounded division, so exact halves go to even.
  const double result = std::nearbyint(  // NearestEven, kept in double for the range check
      static_cast<double>(rawPower) * static_cast<double>(factor) / 1000000.0);
  // Converting a double beyond the range of Fixed4 is undefined, so results from just below that
  // range on are replaced by its largest or smallest value.
  constexpr double kLimit = 9.2e18;
  if (!(std::fabs(result) < kLimit))
    return result > 0 ? std::numeric_limits<Fixed4>::max() : std::numeric_limits<Fixed4>::min();
  return static_cast<Fixed4>(result);
}

int Calibration::CalTemperature(int code, int row) const {
  // The code is tested before the row, so a negative code gives 80 whatever the row. Only codes
  // 0..255 of the table are ever read.
  if (code > 255) return 0;
  if (code < 0) return 80;
  if (row < 0 || row >= kRows) return 0;
  return t_->tmp[static_cast<std::size_t>(row * kEntries + code)];
}

}  // namespace qzm
