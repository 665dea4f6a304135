#pragma once
// The plant's health as the web page and GET /api/health give it: what the station last
// judged, worst first, with the class and the reason in the page's language.

#include <QJsonObject>

#include "core/SystemSettings.h"
#include "core/health/PlantHealthSnapshot.h"

namespace qzm {

// `words`: the settings whose language the texts are in; `online`: the inverters answering now.
QJsonObject HealthJson(const PlantHealthSnapshot& health, const SystemSettings& words, int online);

}  // namespace qzm
