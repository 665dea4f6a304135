#pragma once
// What a front end may ask of the station, as small roles: each widget takes only the roles
// it uses. The station plays them all; the composition root hands them on as this bundle,
// and window tests use one small recording fake per role.

#include "DebugTools.h"
#include "InverterCommands.h"
#include "LinkControl.h"
#include "SessionActions.h"
#include "SetupActions.h"
#include "StoredReads.h"

#include <concepts>

namespace qzm {

// An object that plays every role of the station (the station, a fake of the sum).
template <class T>
concept PlaysAllStationRoles =
    std::derived_from<T, LinkControl> && std::derived_from<T, InverterCommands> &&
    std::derived_from<T, DebugTools> && std::derived_from<T, SetupActions> &&
    std::derived_from<T, StoredReads> && std::derived_from<T, SessionActions>;

struct StationActions {
  // Every role from the one object that plays them all; not explicit, so the station (or a
  // fake of the sum) is handed on as it is.
  template <PlaysAllStationRoles All>
  StationActions(All& all)
      : link(all), commands(all), debug(all), setup(all), reads(all), session(all) {}

  LinkControl& link;
  InverterCommands& commands;
  DebugTools& debug;
  SetupActions& setup;
  StoredReads& reads;
  SessionActions& session;
};

}  // namespace qzm
