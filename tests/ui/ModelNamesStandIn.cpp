// Temporary: the model names and ratings until the calibration module is merged.
#include "core/Calibration.h"

namespace qzm {

static const char* kNames[] = {"ZEL-295", "ZEL-300", "ZEL-350", "ZEL-600", "ZEL-800", "ZEL-1200"};

QString ModelName(int model, const QString& unchanged) {
  return model >= 1 && model <= 6 ? QString::fromLatin1(kNames[model - 1]) : unchanged;
}
QString TileModelName(int model, const QString& unchanged) {
  return ModelName(model, unchanged);
}
int ModelRatedPower(int model) {
  static const int kRated[] = {260, 260, 350, 600, 800};
  return model >= 1 && model <= 5 ? kRated[model - 1] : 1200;
}

}  // namespace qzm
