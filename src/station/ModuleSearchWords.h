#pragma once
// How a Wi-Fi module search went, in the installer's words, for the place the search was
// started from: searching, the module found (which one of several is taken), none in time
// (and how many answers were of no use), or that it could not start.

#include "link/ModuleDiscovery.h"

#include <QString>

namespace qzm {

struct SystemSettings;

QString ModuleSearchWords(const SystemSettings& settings, const ModuleSearchOutcome& outcome);

}  // namespace qzm
