#pragma once
// The station's session: reading the settings at start-up, the status list, and the exit.

#include <QString>

namespace qzm {

class SessionActions {
 public:
  virtual ~SessionActions() = default;

  // Start-up: the settings row and inverter list (with the energy totals) are read when the
  // window is first shown; false (with the reason in loadError) when the system database
  // could not be read.
  virtual bool loadSettings() = 0;
  virtual QString loadError() const = 0;
  virtual bool saveMStatus() = 0;
  // A save is running on the window's thread (a year file's indexes being built): closing the
  // databases under it would break it.
  virtual bool saveRunning() const = 0;
  // The confirmed exit: status list, databases, link. False, with nothing closed after the
  // status list, when the databases could not be closed.
  virtual bool exitSaves() = 0;
};

}  // namespace qzm
