#pragma once
// The link as the operator drives it: its state, connecting and dropping it, the tool bar's
// lamp, menu and patrol button, and the inverter the patrol is polling.

namespace qzm {

class LinkControl {
 public:
  virtual ~LinkControl() = default;

  virtual bool isConnected() const = 0;
  virtual void connectAndTest() = 0;
  // The start-up is over: only the automatic connect at start-up may fail without a box, so
  // the operator's own attempts (also the first one of a first run) always show it.
  virtual void endStartUp() = 0;
  virtual void disconnect() = 0;
  // The operator's link controls: lamp double-click, the system menu's Connect and
  // Disconnect, the patrol button (each decides by the link's state, asking where it must).
  virtual void lampDoubleClick() = 0;
  virtual void menuConnect() = 0;
  virtual void menuDisconnect() = 0;
  virtual void patrolButton() = 0;
  // The inverter the patrol is polling: true with its slot while the patrol runs and the
  // highlight is on.
  virtual bool patrolHighlight(int* slot) const = 0;
};

}  // namespace qzm
