#pragma once
// A top-level window that draws its own frame: accent strips along the edges that resize the
// window, a caption bar (logo, title, a slot for the owner's widgets, the picture buttons)
// that moves it, and an own maximise that covers a work area with the strips just outside it.
// Moving and resizing are handed to the window system (startSystemMove/startSystemResize),
// only with the left button alone and only while the window is not maximised.
//
// Use: derive, pass a FrameLook, put the window's content into body(); widgets of the owner
// that should also move the window (a strip under the caption, say) go to addMoveHandle().

#include <QColor>
#include <QRect>
#include <QWidget>

#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;

namespace qzm {

class CaptionButton;

struct FrameLook {
  QColor accent{0, 148, 219};  // strips and caption bar
  int side = 3;                // left and right strips, wide
  int top = 3;                 // top strip, high
  int bottom = 3;              // bottom strip, high
  bool minimiseButton = false;
  bool closeOnEscape = true;
};

class BorderlessWindow : public QWidget {
  Q_OBJECT

 public:
  explicit BorderlessWindow(const FrameLook& look, QWidget* parent = nullptr);

  static constexpr int kCaptionHeight = 24;

  // Everything below the caption bar; the owner gives it a layout.
  QWidget* body() const { return body_; }
  // Pressing and dragging `handle` moves the window too; with `doubleClickMaximises` a
  // double-click on it acts as the maximise button (the caption, logo and title do both).
  void addMoveHandle(QWidget* handle, bool doubleClickMaximises = false);

  // 1 while maximised by the own maximise, else 0.
  int iFormStatus() const { return iFormStatus_; }
  // The area the own maximise covers: the screen's work area unless one is given here.
  void setWorkArea(const QRect& area) { workArea_ = area; }
  QRect workArea() const;
  // The maximise button: maximise over the work area, or restore the bounds from before.
  void ToggleMaximise();

  QWidget* pnlTop = nullptr;  // caption bar
  QLabel* imgLogo = nullptr;
  QLabel* lblSystemTitle = nullptr;
  CaptionButton* imgMin = nullptr;  // null unless the look asks for it
  CaptionButton* imgMax = nullptr;
  CaptionButton* imgClose = nullptr;
  // Edge strips and corners, named imgLeft, imgRight, imgTop, imgBottom, imgLeftTop, ...
  QWidget* strip(Qt::Edges edges) const;

 signals:
  void maximisedChanged(bool maximised);

 protected:
  // The picture buttons; the defaults minimise and close the window.
  virtual void minimiseClicked();
  virtual void closeClicked();
  // Hand the gesture to the window system; overridden where there is no window system.
  virtual bool beginSystemMove();
  virtual bool beginSystemResize(Qt::Edges edges);

  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void addStrip(Qt::Edges edges, const char* name, Qt::CursorShape shape);
  void updateStripCursors();

  FrameLook look_;
  QWidget* body_ = nullptr;
  struct Strip {
    QWidget* widget;
    Qt::Edges edges;
    Qt::CursorShape shape;
  };
  std::vector<Strip> strips_;
  std::vector<QWidget*> moveHandles_;
  std::vector<QWidget*> maximiseHandles_;
  std::optional<QRect> workArea_;
  bool armed_ = false;  // a left press on a handle or strip waits for the drag
  int iFormStatus_ = 0;
  QRect preWindow_;  // preWindowTop/Left/Height/Width
};

}  // namespace qzm
