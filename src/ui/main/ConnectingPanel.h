#pragma once
// The connecting panel: "Please wait" with a turning picture, centred over the window while a
// connection is tried. While shown, the covered widgets are disabled; it re-centres itself
// whenever the window changes size.

#include <QFrame>

#include <vector>

class QLabel;

namespace qzm {

class BusyAnimation;

// Offset that centres `inner` in `outer`; at the edge (0) when the outer is less than
// 3 pixels larger.
int CentredOffset(int outer, int inner);

class ConnectingPanel : public QFrame {
  Q_OBJECT

 public:
  explicit ConnectingPanel(QWidget* window);

  // Widgets disabled while the panel is shown.
  void SetCovered(std::vector<QWidget*> covered) { covered_ = std::move(covered); }
  void ShowConnecting(bool show);
  void Centre();

  QLabel* lblConnectiong = nullptr;
  BusyAnimation* imgConnecting = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<QWidget*> covered_;
};

}  // namespace qzm
