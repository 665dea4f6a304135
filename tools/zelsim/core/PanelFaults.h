#pragma once
// Panels that underperform, so a plant with faults can be played: an inverter producing a share
// of what its neighbours do, one shaded for part of the day, one whose reads fail at random.

#include <QHash>
#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <cstdint>

namespace zelsim {

struct Shade {
  int fromMinute = 0, toMinute = 0;  // [from, to) of the day
};

struct PanelFaults {
  QHash<std::uint16_t, int> derate;          // percent of the neighbours' power
  QHash<std::uint16_t, QList<Shade>> shade;  // produces kShadedShare meanwhile
  QHash<std::uint16_t, int> intermittent;    // percent of the reads that get no answer

  // A shaded panel still gets the sky's diffuse light.
  static constexpr double kShadedShare = 0.1;

  // The share of its normal power the inverter delivers at this minute of the day.
  double Share(std::uint16_t id, double minuteOfDay) const;
  // Whether this read goes unanswered; draws from `random` only for an intermittent inverter.
  bool Misses(std::uint16_t id, QRandomGenerator& random) const;

  // "ID:PCT", "ID:HH:MM-HH:MM" (a second range for the same ID adds to it), "ID:PCT"; false
  // with the reason.
  bool AddDerate(const QString& text, QString* error);
  bool AddShade(const QString& text, QString* error);
  bool AddIntermittent(const QString& text, QString* error);
};

}  // namespace zelsim
