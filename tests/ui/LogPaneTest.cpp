// The two log panes: coloured lines, the group log's line limit, the context menu entries and
// the not-connected notice.
#include "UiFakes.h"
#include "core/Texts.h"
#include "ui/main/LogPane.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace qzm::test {
namespace {

// Lines are added to real panes, and the text, colours, scroll positions, menu actions and notice
// are read back from the widgets. The status log is read straight after a line is added. The group
// log gathers its lines first and writes them on Flush, when it is shown, or a moment later while
// it is visible, so its text is checked only after one of these. LineCount includes lines still
// gathered, so it can be checked before a Flush. LineColour takes the colour of a line's first
// fragment, so it needs a line that has text.
QColor LineColour(const LogPane& pane, int line) {
  const QTextBlock block = pane.document()->findBlockByNumber(line);
  return block.begin().fragment().charFormat().foreground().color();
}

TEST(LogPane, LinesKeepTheirColours) {
  SharedState state;
  LogPane pane(state, LogPane::kStatusLog);
  pane.AddLine(QStringLiteral("passed"), LogColour::Green);
  pane.AddLine(QStringLiteral("failed"), LogColour::Red);
  // With no colour given, the line comes out light gray, (192, 192, 192).
  pane.AddLine(QStringLiteral("plain"));
  EXPECT_EQ(pane.toPlainText(), QStringLiteral("passed\nfailed\nplain"));
  EXPECT_EQ(LineColour(pane, 0), QColor(0, 192, 0));
  EXPECT_EQ(LineColour(pane, 1), QColor(255, 0, 0));
  EXPECT_EQ(LineColour(pane, 2), QColor(192, 192, 192));
}

// Long lines are not wrapped; the newest one is shown from its start, not from its end.
TEST(LogPane, NewestLineIsShownFromItsStart) {
  SharedState state;
  LogPane pane(state, LogPane::kStatusLog);
  // Much narrower than the line below, so there is something to scroll sideways.
  pane.resize(200, 120);
  pane.show();
  for (int i = 0; i < 20; ++i)
    pane.AddLine(QStringLiteral("The ZEL Modem of group 12345678@UDP  passed the test, normal!"));
  QApplication::processEvents();
  // Without this range the value 0 checked next would prove nothing, as a bar with no range can
  // only stand at 0.
  ASSERT_GT(pane.horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(pane.horizontalScrollBar()->value(), 0);
  EXPECT_EQ(pane.verticalScrollBar()->value(), pane.verticalScrollBar()->maximum());
}

// A pane narrower than its lines gets a horizontal scroll bar: the newest line stays above
// it, wholly in view, also when the pane became narrower (or lower) after the line came.
TEST(LogPane, NewestLineIsNotHiddenByTheScrollBar) {
  // The pane has the size "filled" while the lines are added and "shown" when it is checked; the
  // first case keeps one size throughout.
  const struct {
    const char* what;
    QSize filled, shown;
  } cases[] = {
      {"narrow from the start", {210, 150}, {210, 150}},
      {"narrowed after the lines", {900, 150}, {210, 150}},
      {"narrowed and lowered", {900, 300}, {210, 120}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SharedState state;
    LogPane pane(state, LogPane::kStatusLog);
    pane.resize(c.filled);
    pane.show();
    for (int i = 0; i < 30; ++i)
      pane.AddLine(QStringLiteral("Failed to collect data of group 12345678, line ") +
                   QString::number(i));
    // Lets layout and scrolling settle at the first size, so that the resize below is a separate
    // change.
    QApplication::processEvents();
    pane.resize(c.shown);
    QApplication::processEvents();
    ASSERT_TRUE(pane.horizontalScrollBar()->isVisible());
    const QTextBlock last = pane.document()->lastBlock();
    QTextCursor at(last);
    // cursorRect is in viewport coordinates, and the viewport leaves out the scroll bar. A line
    // between 0 and the viewport's height is therefore not covered by the bar.
    const QRect line = pane.cursorRect(at);
    EXPECT_GE(line.top(), 0);
    EXPECT_LE(line.bottom(), pane.viewport()->height()) << "viewport " << pane.viewport()->height();
  }
}

TEST(LogPane, GroupLogEmptiesAtAThousandLinesStatusLogDoesNot) {
  SharedState state;
  LogPane group(state, LogPane::kGroupLog);
  LogPane status(state, LogPane::kStatusLog);
  for (int i = 0; i < 1000; ++i) {
    group.AddLine(QString::number(i));
    status.AddLine(QString::number(i));
  }
  // The limit itself is still allowed: exactly 1000 lines stay.
  EXPECT_EQ(group.LineCount(), 1000);
  group.AddLine(QStringLiteral("next"));
  status.AddLine(QStringLiteral("next"));
  // This pane is never shown, so its gathered lines reach the document only through Flush.
  group.Flush();
  EXPECT_EQ(group.toPlainText(), QStringLiteral("next"));
  EXPECT_EQ(status.LineCount(), 1001);
}

// The group log's lines are written together a moment later (and only while it is shown);
// a pending line and its outcome come out the same whether the pending line was written in
// between or not.
TEST(LogPane, PendingLineIsReplacedByItsOutcome) {
  for (const bool writtenBetween : {false, true}) {
    SCOPED_TRACE(writtenBetween ? "pending line written" : "pending line still gathered");
    SharedState state;
    LogPane group(state, LogPane::kGroupLog);
    group.AddLine(QStringLiteral("12345678/2000...Successed!"), LogColour::Green);
    group.AddLine(QStringLiteral("12345678/2001...?"), LogColour::Green);
    if (writtenBetween) group.Flush();
    // In the first pass the line is still gathered and is dropped there; in the second it is
    // already in the document and has to be taken out of it.
    group.DeleteLastLine();
    group.AddLine(QStringLiteral("12345678/2001...Failed!"), LogColour::Red);
    EXPECT_EQ(group.LineCount(), 2);
    group.Flush();
    EXPECT_EQ(group.toPlainText(),
              QStringLiteral("12345678/2000...Successed!\n12345678/2001...Failed!"));
    // The outcome is red although the line it replaced was green, so no colour is left over from
    // the deleted one.
    EXPECT_EQ(LineColour(group, 1), QColor(255, 0, 0));
    group.DeleteLastLine();
    group.DeleteLastLine();
    group.DeleteLastLine();  // nothing left: no effect
    group.Flush();
    EXPECT_TRUE(group.toPlainText().isEmpty());
    EXPECT_EQ(group.LineCount(), 0);
  }
}

TEST(LogPane, GroupLogWritesItsLinesOnceShown) {
  SharedState state;
  LogPane group(state, LogPane::kGroupLog);
  group.AddLine(QStringLiteral("Modem:12345678@UDP...Connected!"), LogColour::Green);
  group.AddLine(QStringLiteral("12345678/2001...?"), LogColour::Green);
  // Three gathering periods are enough for a timed write to have happened, so an empty text means
  // that the hidden pane held it back.
  QTest::qWait(3 * LogPane::kGroupLog.gatherMs);
  EXPECT_TRUE(group.toPlainText().isEmpty()) << "written while hidden";
  group.resize(400, 200);
  group.show();
  // No events are processed in between: showing the pane writes the gathered lines at once,
  // without waiting for the timer.
  EXPECT_EQ(group.toPlainText(),
            QStringLiteral("Modem:12345678@UDP...Connected!\n12345678/2001...?"));
  group.AddLine(QStringLiteral("12345678/2002...?"), LogColour::Green);
  // Now that the pane is visible, the third line arrives by itself after the gathering time, so
  // the test waits for it and calls no Flush.
  ASSERT_TRUE(QTest::qWaitFor([&] { return group.document()->blockCount() == 3; }));
  EXPECT_EQ(group.document()->lastBlock().text(), QStringLiteral("12345678/2002...?"));
}

TEST(LogPane, MenuClearsAndCopies) {
  SharedState state;
  state.iLanguage = 1;
  LogPane pane(state, LogPane::kStatusLog);
  // The entries are found by object name, which does not change with the language as their
  // captions do.
  auto* clear = pane.PopupMenu()->findChild<QAction*>(QStringLiteral("C1"));
  auto* copy = pane.PopupMenu()->findChild<QAction*>(QStringLiteral("C2"));
  ASSERT_TRUE(clear && copy);
  EXPECT_EQ(clear->text(), LangText(state, Txt::ClearLogs));
  EXPECT_EQ(copy->text(), LangText(state, Txt::CopyLogs));

  pane.AddLine(QStringLiteral("first line"));
  pane.AddLine(QStringLiteral("second line"));
  QTextCursor c = pane.textCursor();
  c.setPosition(0);
  // Moving to 5 with the anchor kept at 0 selects characters 0 to 4, "first". textCursor() returns
  // a copy, so the selection counts only once it is set back.
  c.setPosition(5, QTextCursor::KeepAnchor);
  pane.setTextCursor(c);
  copy->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("first"));
  clear->trigger();
  EXPECT_TRUE(pane.toPlainText().isEmpty());
  // Clearing from the menu resets the line count along with the text.
  EXPECT_EQ(pane.LineCount(), 0);
}

TEST(LogPane, NotConnectedNoticeIsCentred) {
  SharedState state;
  LogPane group(state, LogPane::kGroupLog);
  group.resize(600, 300);
  // Asked for before the pane is shown, so the position checked below must hold from the first
  // show.
  group.ShowNotConnected(true);
  group.show();
  QWidget* notice = group.NotConnectedPanel();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->objectName(), QStringLiteral("pnlGroupNoConnect"));
  EXPECT_TRUE(notice->isVisible());
  EXPECT_EQ(notice->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
            LangText(state, Txt::NotConnected));
  // Integer halves, as in the pane: an odd remainder leaves the extra pixel on the right or at the
  // bottom.
  EXPECT_EQ(notice->x(), (600 - notice->width()) / 2);
  EXPECT_EQ(notice->y(), (300 - notice->height()) / 2);
  group.ShowNotConnected(false);
  EXPECT_FALSE(notice->isVisible());
}

}  // namespace
}  // namespace qzm::test
