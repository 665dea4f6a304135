// The borderless frame: own maximise over a given work area, the gestures handed to the window
// system (left button alone, not while maximised), caption double-click, Esc, button pictures.
#include "ui/frame/BorderlessWindow.h"
#include "ui/frame/CaptionButton.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace qzm::test {
namespace {

// Records what would have been handed to the window system.
struct RecordingWindow : BorderlessWindow {
  using BorderlessWindow::BorderlessWindow;
  // One entry per call, in order, so a test can tell a gesture started twice from one started
  // once.
  QStringList gestures;
  // Returning true reports the move as taken over, while no window system drag starts that could
  // hold up the test.
  bool beginSystemMove() override {
    gestures << "move";
    return true;
  }
  bool beginSystemResize(Qt::Edges edges) override {
    gestures << QStringLiteral("resize %1").arg(int(edges));
    return true;
  }
};

// Sends the event straight to the widget at its centre, without the window system. `button` is the
// one that caused the event and `buttons` those held down afterwards, hence NoButton for a move
// and no held buttons for a release.
void Mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers mods) {
  const QPointF p(w->width() / 2.0, w->height() / 2.0);
  QMouseEvent e(type, p, w->mapToGlobal(p), button, buttons, mods);
  QApplication::sendEvent(w, &e);
}

// Press, drag a little, release.
void Drag(QWidget* w, Qt::MouseButton button, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  Mouse(w, QEvent::MouseButtonPress, button, button, mods);
  Mouse(w, QEvent::MouseMove, Qt::NoButton, button, mods);
  Mouse(w, QEvent::MouseButtonRelease, button, Qt::NoButton, mods);
}

// The framework builds a new fixture, and so a new window, for each test; recorded gestures and
// the maximised state do not carry over.
class BorderlessWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.setGeometry(140, 90, 700, 500);
    window.show();
    // A fatal failure here keeps the test body from running against a window that never appeared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  RecordingWindow window{FrameLook{}};
};

TEST_F(BorderlessWindowTest, OwnMaximiseCoversTheWorkAreaWithStripsOutsideAndRestores) {
  struct Case {
    // The maximised window reaches 2 pixels past the work area at the left, right and bottom and 1
    // at the top, which puts the resize strips outside. For 1920 x 1040 at the origin, x runs from
    // -2 to -2 + 1924 = 1922 and y from -1 to -1 + 1043 = 1042.
    QRect workArea, maximised;
  } cases[] = {
      {{0, 0, 1920, 1040}, {-2, -1, 1924, 1043}},
      {{100, 40, 1280, 800}, {98, 39, 1284, 803}},  // task bar left and top
  };
  for (const Case& c : cases) {
    window.setWorkArea(c.workArea);
    // Taken after the work area is set and before the toggle, since the second toggle must bring
    // back exactly this geometry.
    const QRect before = window.geometry();
    window.ToggleMaximise();
    EXPECT_EQ(window.iFormStatus(), 1);
    EXPECT_EQ(window.geometry(), c.maximised);
    EXPECT_TRUE(window.imgMax->maximisedSet());
    window.ToggleMaximise();
    EXPECT_EQ(window.iFormStatus(), 0);
    EXPECT_EQ(window.geometry(), before);
    EXPECT_FALSE(window.imgMax->maximisedSet());
  }
}

TEST_F(BorderlessWindowTest, StripsResizeFromTheirEdgeWithTheLeftButtonAloneOnly) {
  struct Case {
    const char* strip;
    Qt::Edges edges;
    Qt::CursorShape cursor;
  } cases[] = {
      {"imgLeftTop", Qt::LeftEdge | Qt::TopEdge, Qt::SizeFDiagCursor},
      {"imgLeft", Qt::LeftEdge, Qt::SizeHorCursor},
      {"imgLeftBottom", Qt::LeftEdge | Qt::BottomEdge, Qt::SizeBDiagCursor},
      {"imgTop", Qt::TopEdge, Qt::SizeVerCursor},
      {"imgBottom", Qt::BottomEdge, Qt::SizeVerCursor},
      {"imgRightTop", Qt::RightEdge | Qt::TopEdge, Qt::SizeBDiagCursor},
      {"imgRight", Qt::RightEdge, Qt::SizeHorCursor},
      {"imgRightBottom", Qt::RightEdge | Qt::BottomEdge, Qt::SizeFDiagCursor},
  };
  for (const Case& c : cases) {
    auto* strip = window.findChild<QWidget*>(QString::fromLatin1(c.strip));
    ASSERT_NE(strip, nullptr) << c.strip;
    // Ties the lookup by edges to the object name, so the later tests can use strip() directly.
    EXPECT_EQ(strip, window.strip(c.edges)) << c.strip;
    EXPECT_EQ(strip->cursor().shape(), c.cursor) << c.strip;

    // The window is shared by all rounds of the loop, so the previous strip's entry must go before
    // the empty check.
    window.gestures.clear();
    Drag(strip, Qt::RightButton);
    Drag(strip, Qt::LeftButton, Qt::ControlModifier);
    Drag(strip, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(window.gestures.isEmpty()) << c.strip;
    Drag(strip, Qt::LeftButton);
    // Comparing the whole list also proves that press, move and release together start the resize
    // just once.
    EXPECT_EQ(window.gestures, QStringList{QStringLiteral("resize %1").arg(int(c.edges))})
        << c.strip;
  }
}

TEST_F(BorderlessWindowTest, CaptionLogoTitleAndExtraHandlesMove) {
  // A child of the body, so the window owns and deletes it.
  auto* extra = new QLabel(QStringLiteral("strip"), window.body());
  window.addMoveHandle(extra);
  // The casts give the elements one common type, without which the braced list could not be
  // deduced.
  for (QWidget* w : {window.pnlTop, static_cast<QWidget*>(window.imgLogo),
                     static_cast<QWidget*>(window.lblSystemTitle), static_cast<QWidget*>(extra)}) {
    window.gestures.clear();
    Drag(w, Qt::RightButton);
    Drag(w, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(window.gestures.isEmpty()) << w->objectName().toStdString();
    Drag(w, Qt::LeftButton);
    EXPECT_EQ(window.gestures, QStringList{"move"}) << w->objectName().toStdString();
  }
}

TEST_F(BorderlessWindowTest, WhileMaximisedNeitherStripsNorCaptionMoveOrResize) {
  window.setWorkArea({0, 0, 1600, 900});
  window.ToggleMaximise();
  const QRect maximised = window.geometry();
  // The anchored pattern picks the strips by their name prefix and passes over the logo and the
  // caption buttons, whose names continue differently after "img".
  for (QWidget* strip :
       window.findChildren<QWidget*>(QRegularExpression("^img(Left|Right|Top|Bottom)"))) {
    Drag(strip, Qt::LeftButton);
    // The arrow cursor shows the user that the edge cannot be dragged now.
    EXPECT_EQ(strip->cursor().shape(), Qt::ArrowCursor) << strip->objectName().toStdString();
  }
  Drag(window.pnlTop, Qt::LeftButton);
  Drag(window.lblSystemTitle, Qt::LeftButton);
  EXPECT_TRUE(window.gestures.isEmpty());
  EXPECT_EQ(window.geometry(), maximised);

  window.ToggleMaximise();
  // The list was not cleared after the maximised part, so the single entry expected below also
  // shows that restoring the window started no gesture.
  Drag(window.strip(Qt::RightEdge), Qt::LeftButton);
  EXPECT_EQ(window.strip(Qt::RightEdge)->cursor().shape(), Qt::SizeHorCursor);
  EXPECT_EQ(window.gestures, QStringList{QStringLiteral("resize %1").arg(int(Qt::RightEdge))});
}

TEST_F(BorderlessWindowTest, DoubleClickOnCaptionLogoOrTitleActsAsMaximise) {
  window.setWorkArea({0, 0, 1600, 900});
  auto* extra = new QLabel(QStringLiteral("strip"), window.body());
  window.addMoveHandle(extra);
  for (QWidget* w : {window.pnlTop, static_cast<QWidget*>(window.imgLogo),
                     static_cast<QWidget*>(window.lblSystemTitle)}) {
    Mouse(w, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(window.iFormStatus(), 1) << w->objectName().toStdString();
    // The same double-click toggles back, leaving the window restored for the next widget.
    Mouse(w, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(window.iFormStatus(), 0) << w->objectName().toStdString();
  }
  // An added handle only moves the window: a double-click on it leaves the state at 0.
  Mouse(extra, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  EXPECT_EQ(window.iFormStatus(), 0);
  QTest::mouseClick(window.imgMax, Qt::LeftButton);
  EXPECT_EQ(window.iFormStatus(), 1);
}

TEST_F(BorderlessWindowTest, WindowSystemMaximiseIsIgnored) {
  const QRect before = window.geometry();
  // Asks for the maximised state through Qt rather than through ToggleMaximise, as a window
  // manager's shortcut might. The events are then run so that the window can react before the
  // checks.
  window.setWindowState(Qt::WindowMaximized);
  QApplication::processEvents();
  EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
  EXPECT_EQ(window.iFormStatus(), 0);
  EXPECT_EQ(window.geometry(), before);
}

TEST(BorderlessWindowKeys, EscClosesOnlyWhenTheLookAsksForIt) {
  for (bool closeOnEscape : {true, false}) {
    FrameLook look;
    look.closeOnEscape = closeOnEscape;
    // The look is given at construction, so each round needs a window of its own.
    BorderlessWindow window(look);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(window.isVisible(), !closeOnEscape);
  }
}

TEST(BorderlessWindowButtons, PicturesFollowTheMouse) {
  FrameLook look;
  look.minimiseButton = true;
  BorderlessWindow w(look);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  using Look = CaptionButton::Look;
  // Sends the enter event by hand, so the result does not depend on where the real pointer is.
  auto enter = [](QWidget* b) {
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), b->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(b, &e);
  };
  enter(w.imgMin);
  enter(w.imgMax);
  // No leave event was sent to imgMin, so entering imgMax must itself have set the neighbour back.
  // This covers a pointer that moves on without a leave arriving.
  EXPECT_EQ(w.imgMin->look(), Look::Normal);
  EXPECT_EQ(w.imgMax->look(), Look::Hover);
  enter(w.imgClose);
  EXPECT_EQ(w.imgMax->look(), Look::Normal);
  QTest::mousePress(w.imgClose, Qt::LeftButton);
  EXPECT_EQ(w.imgClose->look(), Look::Pressed);
  // Leaving drops the pressed picture too, although the button was not released.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(w.imgClose, &leave);
  EXPECT_EQ(w.imgClose->look(), Look::Normal);
}

}  // namespace
}  // namespace qzm::test
