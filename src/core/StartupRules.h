#pragma once
// Start-up decisions shared by the window and the headless station.

#include "SharedState.h"

#include <QStringList>

namespace qzm {

// Repairs the stored operating window: 0 means 6 (start) or 20 (end); a start not before
// the end becomes 6..20 when it is 24, else the end moves to one hour after the start.
void RepairOperatingWindow(SystemSettings& settings);

// 0 when the settings name everything the chosen transport needs for the automatic
// connection; otherwise the text that tells the operator what is missing
// (Txt::NoModemOrPort for the serial line, Txt::NoModemOrHost for the network transports).
int MissingConnectionSettings(const SystemSettings& settings);

// The settings the chosen transport needs and does not have, by name in the current language
// ("modem ID", "serial port", ...); empty when nothing is missing.
QStringList MissingSettingNames(const SystemSettings& settings);

// The plant has been set up (settings saved, at least one inverter listed). Until then the
// screens guide the operator through the setup instead of reporting on an empty plant.
bool PlantConfigured(const SharedState& state);

}  // namespace qzm
