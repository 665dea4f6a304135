#pragma once
// The window's report windows: the energy list ("Generating List") and the About window, each
// opened once and brought up when asked for again.

#include "core/Clock.h"
#include "core/EnergyTable.h"
#include "core/SystemSettings.h"

#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace qzm {

class EnergySource;
class TAboutBox;
class TDetailForm;

class ReportWindows {
 public:
  // The windows are owned by `owner` (the main window); the About window's pictures come from
  // the installation's resource file.
  ReportWindows(const SystemSettings& settings, const Clock& clock, QString resourceFile,
                QWidget* owner);

  // The energy list for the current year and month, or the open one brought up to date;
  // nothing without the energy list's reads.
  void OpenEnergyList(EnergySource* source);
  // The About window unless it is already open.
  void OpenAbout();
  // An open energy list reads its year and month again (the viewer's refresh).
  void ReloadEnergyList();

  // What the energy list's health columns show (set by the main window).
  std::function<EnergyHealthByID()> healthOf;

  // The windows while open, else nullptr.
  TDetailForm* energyList() const;
  TAboutBox* aboutBox() const;

 private:
  const SystemSettings& settings_;
  const Clock& clock_;
  const QString resourceFile_;
  QWidget* owner_;
  QPointer<TDetailForm> detailForm_;
  QPointer<TAboutBox> aboutBox_;
};

}  // namespace qzm
