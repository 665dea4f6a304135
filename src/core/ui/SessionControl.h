#pragma once
// What the system initialisation asks of the running station: drop the modem link, and end
// the station as if Exit had been chosen.

namespace qzm {

class SessionControl {
 public:
  virtual ~SessionControl() = default;

  virtual void DisconnectModem() = 0;
  virtual void RequestClose() = 0;
};

}  // namespace qzm
