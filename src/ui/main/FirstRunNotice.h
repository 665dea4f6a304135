#pragma once
// The main page's word to the operator of a plant that is not set up yet: where the inverter
// tiles will be, it names the setup tab and the two steps that bring them (the settings, then
// the modem ID and the inverter list). It goes once the plant has inverters.

#include "core/SharedState.h"

#include <QLabel>

namespace qzm {

class FirstRunNotice : public QLabel {
  Q_OBJECT

 public:
  explicit FirstRunNotice(const SharedState& state, QWidget* parent = nullptr);

  // Shown, in the current language, while the plant is not configured; hidden otherwise.
  // setupTab is the setup page's tab caption as the window shows it.
  void Refresh(const QString& setupTab);

 private:
  const SharedState& state_;
};

}  // namespace qzm
