#pragma once
// The plant's figures as the status panels show them: present power, the fuel and emissions
// the recorded energy saved, and the income it earned.

#include "CalibratedPower.h"
#include "PlantState.h"

namespace qzm {

// Present output power of all listed inverters, watts.
double PlantPower(const PlantState& plant, const PowerOf& power);

// Tonnes saved by `kwh` of solar energy (rounded to 4 places).
struct Savings {
  double coal = 0;
  double co2 = 0;
  double so2 = 0;
  double no2 = 0;
};
Savings SavingsOf(double kwh);

// Income of `kwh` at the selling price (x10000 per kWh), rounded to 2 places.
double IncomeOf(double kwh, Fixed4 sellPrice);

}  // namespace qzm
