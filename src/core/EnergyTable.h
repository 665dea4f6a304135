#pragma once
// The energy list: the energy of every inverter by day of a month, by month of a year or by
// year since 2016, with a subtotal per inverter and a total per column. The list window
// shows it and the exports write it, so both come from this one table.
//
// Layout: two header rows, the fixed columns "No." and "ID", the data columns, the column
// "Sub Amount"; one row per inverter in ascending ID order and the row "Total". A value is
// rounded to 4 decimals (half up) and written in its shortest form; a day, month or year
// without energy stays empty, and so does a subtotal or total of 0.

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

#include "Sheet.h"

namespace qzm {

struct SystemSettings;

constexpr int kFirstListYear = 2016;
constexpr int kLastListYear = 2055;
constexpr int kEnergyHeaderRows = 2;
constexpr int kEnergyFixedColumns = 2;

enum class EnergyLayout { Days, Months, Years };

// Year 0: the years layout (whatever the month); month 0: the months layout; else days.
EnergyLayout LayoutOf(int year, int month);

// What the year files hold for one list: the inverters to list and their energy in kWh by
// column key (the day of the month, the month, or the year).
struct EnergySums {
  QSet<QString> ids;
  QHash<QString, QMap<int, double>> kwh;
};

// Reads the sums of a list from the year files.
class EnergySource {
 public:
  enum Result { Ok, Failed };
  virtual ~EnergySource() = default;
  // lastYear ends the years layout; a year without a file adds nothing. On Failed, *error
  // names the file and says why.
  virtual Result ReadEnergy(int year, int month, int lastYear, EnergySums* sums,
                            QString* error) = 0;
};

struct EnergyTexts {
  QString no;         // Txt::RowNumber "No."
  QString total;      // Txt::Total "Total"
  QString subAmount;  // Txt::Subtotal "Sub Amount"
  QString health{};   // Txt::EnergyHealthColumn
  QString toPeers{};  // Txt::EnergyToPeersColumn
};

// An inverter's health as the station last judged it, for the two columns after "Sub Amount":
// its class in words and its energy against its peers' median (none when no day was judged).
struct EnergyHealth {
  QString classText;
  std::optional<double> ratio;
};
using EnergyHealthByID = QHash<QString, EnergyHealth>;
EnergyTexts EnergyTextsOf(const SystemSettings& settings);

// The table of a list. The ranges that span header cells are in sheet.merges; header rows
// and the two fixed columns are centred. With `health` the table ends in the columns
// "Health" and "To peers %" (a whole percent); an inverter it does not know leaves them empty.
Sheet EnergySheet(int year, int month, int lastYear, const EnergySums& sums,
                  const EnergyTexts& texts, const EnergyHealthByID* health = nullptr);

}  // namespace qzm
