#pragma once
// The energy list window: energy per inverter by day of a month, month of a year or year
// since 2016 (the layout follows the year and month lists), with subtotals and totals, and
// its export to an Excel 97-2003 workbook or a CSV file.

#include "core/EnergyTable.h"

#include <functional>
#include "ui/frame/BorderlessWindow.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace qzm {

class Clock;
class FrozenPanes;
struct SystemSettings;

// Inside the borderless frame: caption bar (title, maximise, close), Esc closes.
class TDetailForm : public BorderlessWindow {
  Q_OBJECT

 public:
  TDetailForm(const SystemSettings& settings, EnergySource& source, const Clock& clock,
              QWidget* parent = nullptr);

  // The main window's opening: the list follows the given year and month. A window that
  // has been shown reloads at once; a new one loads on its first show.
  void ShowFor(int year, int month);

  // Rebuilds the table for a year and month (0 = none); does nothing while a load runs.
  void LoadDetail(int tYear, int tMonth);

  // The export button: save dialog, overwrite question, then the file.
  void ExportList();
  // Writes the table to a file (.xls or .csv by its extension); a failure shows a message
  // box and leaves an existing file as it was.
  bool ExportTo(const QString& path);

  // The station's judgement of each inverter's health, for the list's health columns (none,
  // or nothing judged yet: the list has no such columns).
  std::function<EnergyHealthByID()> healthOf;

  // The table as loaded (also what the exports write).
  const Sheet& table() const { return table_; }

  // The list's year and month (0 = none), shared with the main window.
  int ListYear = 0;
  int ListMonth = 0;
  bool bLoading = false;
  bool bFirstShow = true;

  QWidget* pnlToolBar = nullptr;
  QLabel* lblYear = nullptr;
  QComboBox* cmbYearList = nullptr;
  QLabel* lblMonth = nullptr;
  QComboBox* cmbMonthList = nullptr;
  QPushButton* btnkWhList = nullptr;
  QPushButton* btnExport = nullptr;
  QTableWidget* DataList = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SetCaptions();
  void SelectLists(int year, int month);
  void ShowTable();
  void ListButton();
  // A warning box with the station's caption and OK in the current language.
  void warn(const QString& text);

  const SystemSettings& settings_;
  EnergySource& source_;
  const Clock& clock_;
  Sheet table_{0, 0};
  FrozenPanes* frozen_ = nullptr;
};

}  // namespace qzm
