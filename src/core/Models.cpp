// Names and rated powers of the inverter models 1..6.
#include "Calibration.h"

#include <array>

namespace qzm {

namespace {

struct ModelInfo {
  const char16_t* generic;
  const char16_t* branded;
  int ratedPower;  // W
};

// Model n sits at index n - 1, so the order of the rows matters. A new row also needs the upper
// bounds in isModel and ModelRatedPower raised.
constexpr std::array<ModelInfo, 6> kModels = {{
    {u"ZEL-295", u"QZ-ZEL260A", 260},
    {u"ZEL-300", u"QZ-ZEL260W", 260},
    {u"ZEL-350", u"QZ-ZEL-350", 350},
    {u"ZEL-600", u"QZ-ZEL-600", 600},
    {u"ZEL-800", u"QZ-ZEL-800", 800},
    {u"ZEL-1200", u"QZ-ZEL-1200", 1200},
}};

bool isModel(int model) {
  return model >= 1 && model <= 6;
}

}  // namespace

QString ModelName(int model, const QString& unchanged) {
  if (!isModel(model)) return unchanged;
#ifdef QZM_BRANDED
  return QString::fromUtf16(kModels[static_cast<std::size_t>(model - 1)].branded);
#else
  return QString::fromUtf16(kModels[static_cast<std::size_t>(model - 1)].generic);
#endif
}

// Gives the generic name in a branded build too, unlike ModelName.
QString TileModelName(int model, const QString& unchanged) {
  if (!isModel(model)) return unchanged;
  return QString::fromUtf16(kModels[static_cast<std::size_t>(model - 1)].generic);
}

int ModelRatedPower(int model) {
  // Everything outside 1..5 is rated like the largest model.
  if (model >= 1 && model <= 5) return kModels[static_cast<std::size_t>(model - 1)].ratedPower;
  // Reached by model 6 and by numbers without a model, such as 0 or 7, so a caller gets a rating
  // and no error sign.
  return 1200;
}

}  // namespace qzm
