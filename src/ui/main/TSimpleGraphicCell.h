#pragma once
// Draws one inverter tile from the slot's shared record into a cell of the inverter grid.
// It keeps no data of its own: everything comes from the record at paint time.

#include "core/SharedState.h"
#include "core/health/HealthRules.h"

#include <QColor>
#include <QRect>

class QPainter;

namespace qzm {

struct TileLook {
  bool connected = false;
  bool patrolHighlight = false;          // the patrol is polling this tile right now
  HealthClass health = HealthClass::Ok;  // anything else is marked in the top right corner
};

class TSimpleGraphicCell {
 public:
  static inline const QColor kGridGray{128, 128, 128};
  static inline const QColor kSelection{255, 139, 23};
  static inline const QColor kOn{53, 197, 213};
  static inline const QColor kFault{227, 0, 0};
  static inline const QColor kPatrol{0, 255, 0};
  static inline const QColor kGaugeFill{165, 165, 165};
  static inline const QColor kSilver{192, 192, 192};
  static inline const QColor kHealthLow{255, 160, 0};
  static inline const QColor kHealthDead{150, 0, 0};
  static inline const QColor kHealthIntermittent{230, 220, 0};
  static inline const QColor kHealthUnknown{90, 90, 90};
  // The mark's colour and letter for a class other than ok.
  static QColor HealthColour(HealthClass c);
  static QString HealthLetter(HealthClass c);

  // cell: the grid cell's rectangle (the tile is drawn 1 pixel inside it); power: the
  // inverter's present output power, watts x10000.
  static void Draw(QPainter& painter, const QRect& cell, const InverterSlot& s,
                   const TileLook& look, Fixed4 power);
};

}  // namespace qzm
