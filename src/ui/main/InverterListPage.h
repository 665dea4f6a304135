#pragma once
// The inverter list editor of the setup page: the modem identity code, a 999-row grid of
// inverter identity codes with their model and patrol mark, the tool buttons, and the save
// that rebuilds the inverter table and connects.

#include "CaptionTable.h"
#include "core/SharedState.h"
#include "core/ui/MessageUi.h"
#include "station/Dialogs.h"
#include "station/LinkControl.h"
#include "station/SetupActions.h"

#include <QTableWidget>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace qzm {

// The grid: Enter in the ID column moves one row down; a paste hands the clipboard's text to
// the page, also a list of several lines pasted into a cell being edited.
class InverterIDTable : public QTableWidget {
  Q_OBJECT
 public:
  InverterIDTable(int rows, int columns, QWidget* parent = nullptr);

 signals:
  void pasteRequested(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void moveDown();
};

class InverterListPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kShownProblems = 8;  // named one by one after a paste
  static constexpr int kRows = 999;
  static constexpr int kColNo = 0, kColModel = 1, kColPatrol = 2, kColID = 3;
  // The installer's group (orientation, roof face): its inverters are compared with each other.
  static constexpr int kColGroup = 4, kColumns = 5;

  InverterListPage(SharedState& state, LinkControl& link, SetupActions& setup, MessageUi& ui,
                   Dialogs& dialogs, QWidget* parent = nullptr);

  // The serial port list of the settings page, which the cancel puts back.
  void setPortList(QComboBox* portList) { portList_ = portList; }
  // The column headers in the current language (again after a language switch).
  void SetHeaderTexts();
  // Refills the grid from the inverter table (rows 1..MaxInverterNum).
  void FillFromInverterTable();
  // The captions of the table that belong to this page.
  void IniUILanguage() { ApplyCaptions(*this, MainCaptionTable(), state_); }

  void btnSaveConnectClick();
  void btnCancelListClick();
  void btnDisconnectClick();
  void DeleteRow();            // the selected row goes, the rows below move up
  void ClearList();            // every ID and patrol mark
  void SetAllPatrol(bool on);  // every listed inverter into (on) or out of the patrol
  void TogglePatrol(int row);  // double-click on the patrol column, row 1..999

  // A list of IDs, one per line, into the ID column from the current row down (blank lines
  // are skipped). A line already listed in another row is left out; a line that is no valid
  // ID is kept as typed, for the save to refuse. Both are reported by their row number.
  void PasteIDs(const QString& text);

  // Text of a cell; row 1..999.
  QString cellText(int row, int col) const;
  void setCellText(int row, int col, const QString& text);

  QTabWidget* tabInverterList = nullptr;
  QLineEdit* edtModemID = nullptr;
  InverterIDTable* InverterIDList = nullptr;
  QToolButton *btnDeleteRow, *btnClearList, *btnUnselectAll, *btnSelectAll;
  QPushButton *btnSaveConnect, *btnDisconnect, *btnCancelList;
  QPushButton* btnSearchModemID = nullptr;  // reads the modem ID through the modem
  QLabel* lblListNote = nullptr;            // what was wrong with the last entry, under the grid

 private:
  enum class IdCheck { Accepted, Duplicate, KeptAsTyped };
  // Checks the ID of a row as it was entered; a duplicate clears the row.
  IdCheck validateID(int row);
  // Row of another row holding this ID (upper-cased, trimmed), 0 if none.
  int otherRowWith(const QString& id, int row) const;
  void showNote(const QStringList& lines);
  bool fail(int captionText, const QString& text, QWidget* focus);

  SharedState& state_;
  LinkControl& link_;
  SetupActions& setup_;
  MessageUi& ui_;
  Dialogs& dialogs_;
  QComboBox* portList_ = nullptr;
  bool filling_ = false;
};

}  // namespace qzm
