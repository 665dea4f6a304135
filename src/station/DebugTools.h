#pragma once
// The debug panel's view into the link: the communication display and its pause, the
// command stack, the calibration dump.

namespace qzm {

class DebugTools {
 public:
  virtual ~DebugTools() = default;

  virtual void setShowCom(bool on) = 0;
  virtual bool showCom() const = 0;
  virtual void setShowText(bool on) = 0;
  virtual void showCommandStack() = 0;
  virtual void calibrationDump() = 0;
};

}  // namespace qzm
