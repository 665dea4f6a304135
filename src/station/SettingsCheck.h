#pragma once
// What a settings form must hold before it is stored, for the settings page and every other
// caller of the settings save alike: a company name and a system title, a selling price the
// settings row holds, an operating window of whole hours that starts before it ends, a
// transport, and the port or addresses that transport uses. Fields of other transports are
// not looked at: they keep what is stored. A serial port must be a device of this computer.

#include "core/SettingsForm.h"

namespace qzm {

enum class SettingsField {
  None,
  CompanyName,
  SysTitle,
  SellPowerPrice,
  DayChartFrom,
  DayChartTo,
  Protocol,
  ModemPort,
  HostIP,
  HostPort,
  LocalHostPort,
};

// The first problem of a form, with the box that names it.
struct SettingsProblem {
  SettingsField field = SettingsField::None;  // None: the form may be stored
  int caption = 0;                            // text number of the box's caption
  int text = 0;                               // text number of the message
  bool valid() const { return field == SettingsField::None; }
};

// The number fields a page found empty, which the check names as missing rather than invalid.
// A page reads a field that holds no number as -1, which no range takes; a form from memory
// has no gaps.
struct SettingsGaps {
  bool sellPrice = false;
  bool hostPort = false;
  bool localHostPort = false;
  // UDP: the page's "same port both ways" box is ticked, so the two ports must be one.
  bool samePorts = false;
};

// Whether a serial port names a device here: a path ("/dev/pts/3", a "/dev/serial/by-id/"
// link) or a name under /dev ("ttyUSB0"), as the serial transport opens it.
bool SerialPortExists(const QString& port);

// A port the settings take.
constexpr int kMinPort = 1025;
constexpr int kMaxPort = 65535;

// The first problem in the order the settings page shows its fields.
SettingsProblem CheckSettings(const SettingsForm& form, const SettingsGaps& gaps = {});

}  // namespace qzm
