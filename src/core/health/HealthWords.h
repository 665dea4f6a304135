#pragma once
// An inverter's health in the operator's words: its class and the reason for it, the same for
// the window, the broker and the export.

#include <QString>

#include "core/SystemSettings.h"
#include "core/health/HealthRules.h"
#include "core/health/PlantHealthSnapshot.h"

namespace qzm {

QString HealthClassText(const SystemSettings& settings, HealthClass c);
QString HealthReasonText(const SystemSettings& settings, const InverterHealth& health,
                         const HealthSettings& rules);

// This month's peak and energy against the same days a year before.
QString AgeingText(const SystemSettings& settings, const InverterAgeing& ageing);

// A share as whole percent: 0.734 -> "73".
QString PercentText(double share);

}  // namespace qzm
