#pragma once
// The settings the settings page edits, as one value: read from the settings in memory to fill
// the page, validated by the page, stored by the settings record and taken into memory once
// stored. Also the rule of when a save must drop and remake the link.

#include "SystemSettings.h"

#include <QString>

namespace qzm {

struct SettingsForm {
  QString CompanyName;
  QString SysTitle;
  Fixed4 SellPowerPrice = 0;  // money per kWh x10000
  bool AutoPatrol = true;
  bool MinimizeToTray = false;
  bool CloseToTray = false;
  int Language = 0;
  int DayChartFrom = 0;
  int DayChartTo = 0;
  int Protocol = ProtoSerial;
  QString ModemPort;
  QString HostIP;
  int HostPort = 0;
  int LocalHostPort = 0;
};

// The settings in memory.
SettingsForm StoredSettings(const SystemSettings& settings);
// Takes stored settings into memory.
void ApplySettings(const SettingsForm& form, SystemSettings& settings);

// Whether the link must be remade: the protocol changed, or a field the chosen protocol uses
// (serial: port; UDP: address and both ports; TCP client: address and port; TCP server: local
// port). Fields of other protocols are ignored, so a page that fills them in is no change.
bool LinkSettingsChanged(const SettingsForm& form, const SystemSettings& settings);

// The modem's address as the settings take it: an IPv4 address or a host name; what only looks
// like an address ("192.168.1.300") must be one.
bool IsValidHost(const QString& text);

// The largest selling price the settings row holds (NUMERIC(18,4)), x10000.
constexpr Fixed4 kMaxSellPrice = 999'999'999'999'999'999;

}  // namespace qzm
