#pragma once
// A picture button of a caption bar (minimise, maximise, close). It keeps its look (normal,
// hover, pressed) itself, so that the caption bar can put a neighbour back to normal when the
// mouse enters another button; the maximise button has a second picture set for the
// maximised window.

#include <QAbstractButton>

namespace qzm {

class CaptionButton : public QAbstractButton {
  Q_OBJECT

 public:
  enum class Kind { Minimise, Maximise, Close };
  enum class Look { Normal, Hover, Pressed };

  CaptionButton(Kind kind, QWidget* parent = nullptr);

  Kind kind() const { return kind_; }
  Look look() const { return look_; }
  void setLook(Look look);
  // The maximise button's second set: shown while the window is maximised.
  bool maximisedSet() const { return maximisedSet_; }
  void setMaximisedSet(bool on);

  QSize sizeHint() const override;

 signals:
  void entered();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Kind kind_;
  Look look_ = Look::Normal;
  bool maximisedSet_ = false;
};

}  // namespace qzm
