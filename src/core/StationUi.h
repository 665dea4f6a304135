#pragma once
// The screen as the link and the storage see it: small role interfaces, each implemented by
// the part of the window that owns it (or by the headless station), wired together by the
// composition root. Only QtCore types cross this seam, so the lower layers never include a
// widget header.

#include "core/ui/ChartView.h"
#include "core/ui/ConnectionView.h"
#include "core/ui/ControlView.h"
#include "core/ui/MessageUi.h"
#include "core/ui/PlantView.h"
#include "core/ui/SessionControl.h"

namespace qzm {

struct StationUi {
  MessageUi& log;
  PlantView& plant;
  ChartView& charts;
  ControlView& control;
  ConnectionView& connection;
  SessionControl& session;
};

}  // namespace qzm
