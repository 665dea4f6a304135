#pragma once
// The settings row of the system database and the stored inverter list: the start-up load,
// the saves of the settings page and the inverter list page, and the initialisation that
// wipes settings and history.

#include "core/SettingsForm.h"
#include "core/StationUi.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace qzm {

class Clock;
class HistoryRecorder;
class SharedState;

class TDM;

class SettingsRecord {
 public:
  SettingsRecord(SharedState& state, Clock& clock, MessageUi& ui, TDM& dm,
                 HistoryRecorder& recorder);

  // Start-up: settings row, stored inverter list, recording clock, language, energy totals.
  // False when the system database could not be read.
  bool LoadSettings();
  // What the last load found that the operator must be shown, each in a box, in this order:
  // the current year file that could not be made, the first history file that could not be
  // read (also named in the status log).
  QStringList LoadWarnings;
  // The settings page's save; clears bFirstRun on success. The texts are stored trimmed.
  bool SaveSettings(const SettingsForm& form);
  // Modem ID, number of inverters, the saved list and the status list (DETAILLIST), in one
  // transaction; clears bFirstRun on success.
  bool SaveInverterList();
  // Resets the settings row and wipes the status list and all history; the plant in memory
  // is emptied with them (the calibration rows and patrol flags stay). False, with the
  // reason in LastError, when a file could not be written.
  bool EraseAll();
  // Deletes every history and total row of the year files 2010..2040 that exist.
  bool WipeHistoryFiles();

  // The operating system's language identifier; replaceable for tests.
  std::function<int()> UserLanguageID;

  QString LastError;

 private:
  bool ReadSettingsRow();
  // The stored list: the DETAILLIST rows with a valid, not yet listed ID (at most 999) in ID
  // order; MaxInverterNum is their number.
  bool ReadInverterList();
  bool ReadInverterGroups();
  // Part of the list's transaction: the groups of the listed inverters, the table being there.
  bool WriteInverterGroups(QString* error);
  static inline const QString kGroupTable = QStringLiteral("INVERTERGROUPS");
  static constexpr int kGroupLength = 40;
  // A settings row that gives another number of inverters than the stored list, or none.
  void ReportListMismatch();
  bool ResetSettingsRow();
  // Runs `write` in one transaction on the system database, which is let go at once
  // afterwards; false with LastError set when it could not be attached or was rolled back.
  bool WriteSystemDatabase(const std::function<bool(QString*)>& write);
  bool WipeYearFile(int year);

  bool settingsRowFound_ = false;
  QVariant storedInverterNum_;   // MAXINVERTERNUM as read
  QStringList invalidSettings_;  // "COLUMN = value" of each stored value that cannot be used

  SharedState& state_;
  Clock& clock_;
  MessageUi& ui_;
  TDM& dm_;
  HistoryRecorder& recorder_;
};

// The interface language of the installation's settings row, resolved as at start-up (0: the
// user's locale); English when the row cannot be read. For the programs that only read.
int StoredLanguage(TDM& dm);

}  // namespace qzm
