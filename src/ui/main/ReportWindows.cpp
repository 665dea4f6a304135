/*
 * Creates the report windows on demand and holds them through QPointers, which turn null once a
 * window is destroyed, so the next request builds a new one.
 */
#include "ReportWindows.h"

#include "ui/reports/TAboutBox.h"
#include "ui/reports/TDetailForm.h"

#include <utility>

namespace qzm {

ReportWindows::ReportWindows(const SystemSettings& settings, const Clock& clock,
                             QString resourceFile, QWidget* owner)
    : settings_(settings), clock_(clock), resourceFile_(std::move(resourceFile)), owner_(owner) {}

void ReportWindows::OpenEnergyList(EnergySource* source) {
  if (!source) return;
  if (!detailForm_) {
    detailForm_ = new TDetailForm(settings_, *source, clock_, owner_);
    // Handed over only on creation, as is the source, so healthOf has to be set before the list is
    // first opened.
    detailForm_->healthOf = healthOf;
  }
  const QDate today = clock_.today();
  detailForm_->ShowFor(today.year(), today.month());
}

void ReportWindows::OpenAbout() {
  if (aboutBox_) return;
  aboutBox_ = new TAboutBox(settings_, resourceFile_, owner_);
  aboutBox_->show();
}

void ReportWindows::ReloadEnergyList() {
  // A hidden form is skipped; a visible one rereads its own year and month, not today's.
  if (detailForm_ && detailForm_->isVisible())
    detailForm_->LoadDetail(detailForm_->ListYear, detailForm_->ListMonth);
}

TDetailForm* ReportWindows::energyList() const {
  return detailForm_;
}

TAboutBox* ReportWindows::aboutBox() const {
  return aboutBox_;
}

}  // namespace qzm
