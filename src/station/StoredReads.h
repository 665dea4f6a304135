#pragma once
// The year files' reads a front end shows: the charts' history and the energy list.

#include "core/charts/HistorySource.h"

namespace qzm {

class EnergySource;

class StoredReads {
 public:
  virtual ~StoredReads() = default;

  // The stored history the charts read; none while the storage is not built.
  virtual HistorySource* history() = 0;
  // The energy list's reads (none: the list cannot be opened).
  virtual EnergySource* energySource() = 0;
};

}  // namespace qzm
