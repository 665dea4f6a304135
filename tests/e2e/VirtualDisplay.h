#pragma once
// A private X display (Xvfb) for running the station's window in a test, with the operator's
// keys and clicks sent through xdotool.

#include <QProcess>
#include <QString>

namespace qzm::test {

class VirtualDisplay {
 public:
  VirtualDisplay(int width, int height);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // Empty when Xvfb or xdotool is missing or the server did not start.
  QString Name() const { return name_; }
  // xdotool with these arguments on this display; false when it failed.
  bool Do(const QStringList& arguments) const;

 private:
  QProcess server_;
  QString name_;
};

}  // namespace qzm::test
