/*
 * Adds up the power of the listed slots and scales energy into tonnes and income.
 */
#include "PlantSummary.h"

#include "Conversions.h"

namespace qzm {

double PlantPower(const PlantState& plant, const PowerOf& power) {
  double sum = 0;
  for (int k = 1; k <= plant.MaxInverterNum; ++k)
    sum += static_cast<double>(power(plant.slot(k))) / 10000;
  return sum;
}

Savings SavingsOf(double kwh) {
  // 1000 kWh at 0.36 kg each make 360 kg, so 0.36 tonnes.
  const auto tonnes = [kwh](double kgPerKwh) { return RoundTo(4, kwh * kgPerKwh / 1000); };
  return {tonnes(0.36), tonnes(0.997), tonnes(0.03), tonnes(0.015)};
}

// At sellPrice 5000, which is 0.5 per kWh, 10 kWh earn 5.
double IncomeOf(double kwh, Fixed4 sellPrice) {
  return RoundTo(2, kwh * static_cast<double>(sellPrice) / 10000);
}

}  // namespace qzm
