#include <gtest/gtest.h>
#include <malloc.h>

#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <string>

#include "paint_counter.h"
#include "qt_test_app.h"
#include "ui/log_pane.h"

namespace telvano {

namespace {

// A pane of the window's size with no lines in it, shown so that it has a
// viewport to lay its lines out in.
struct PaneFixture : ::testing::Test {
  PaneFixture() {
    pane.resize(497, 257);
    pane.show();
    pane.clearLines();
    pane.paintNow();
  }
  void add(int from, int to) {
    for (int i = from; i < to; ++i) pane.addLine(" > " + std::to_string(i) + " ");
  }
  QPoint leftOfRow(int row) const {
    const int height = pane.fontMetrics().height();
    return {1, 4 + height * row + height / 2};
  }
  QScrollBar& bar() { return *pane.verticalScrollBar(); }
  // Back on the screen after `count` lines were added out of sight (the
  // viewport's paints counted by `paints`): it is painted, the view and the
  // bar are at the newest line, and the rows under the mouse are the lines
  // they show, there and at the top.
  void expectShownAtTheNewestLine(PaintCounter& paints, int count) {
    ASSERT_TRUE(ServeUntil([&] { return paints.paints > 0; })) << "painted again";
    pane.paintNow();
    EXPECT_LE(pane.keptLayouts(), LogPane::kMaxKeptLayouts);
    const int page = bar().pageStep();
    EXPECT_EQ(bar().maximum(), count - page);
    EXPECT_EQ(bar().value(), bar().maximum());
    EXPECT_EQ(pane.firstVisibleLine(), count - page);
    QTest::mouseDClick(pane.viewport(), Qt::LeftButton, {}, leftOfRow(page - 1));
    EXPECT_EQ(pane.selectedText(), QString::fromStdString(" > " + std::to_string(count - 1) + " "));

    paints.paints = 0;
    bar().setValue(0);
    ASSERT_TRUE(ServeUntil([&] { return paints.paints > 0; }));
    EXPECT_LE(pane.keptLayouts(), LogPane::kMaxKeptLayouts);
    QTest::mouseDClick(pane.viewport(), Qt::LeftButton, {}, leftOfRow(1));
    EXPECT_EQ(pane.selectedText(), QString(" > 1 "));
  }
  QApplication& app = TestApp();  // before the pane
  LogPane pane{nullptr};
};

// Lines [from, to) as a capture hands them over, with a frame every ten of
// them; returns the most layouts the pane kept after any frame.
std::size_t AddWithFrames(LogPane& pane, int from, int to) {
  std::size_t most = 0;
  for (int i = from; i < to; ++i) {
    pane.addLine(" > " + std::to_string(i) + " ");
    if ((i + 1) % 10 == 0) {
      pane.paintNow();
      most = std::max(most, pane.keptLayouts());
    }
  }
  pane.paintNow();
  return std::max(most, pane.keptLayouts());
}

using LogPaneTest = PaneFixture;

TEST_F(LogPaneTest, StartsWithTheDesignedEmptyLineWhichTheFirstClearingRemoves) {
  LogPane fresh(nullptr);
  EXPECT_EQ(fresh.lines(), QStringList{QString()});
  fresh.addLine(std::string_view(" one"));
  EXPECT_EQ(fresh.lines(), (QStringList{QString(), " one"}));
  fresh.clearLines();
  fresh.addLine(QString(" two"));
  EXPECT_EQ(fresh.lines(), QStringList{" two"});
}

TEST_F(LogPaneTest, ALongLineWrapsAtTheWidthInsteadOfScrollingSideways) {
  // Double-clicking the second row of the view takes the whole line there.
  // With the first line wrapped over several rows, that row is still line 0.
  std::string hex = " >";
  for (int i = 0; i < 60; ++i) hex += " 9" + std::to_string(i % 10) + " ";
  pane.addLine(std::string_view(hex));
  pane.addLine(std::string_view(" short"));
  pane.paintNow();
  EXPECT_EQ(pane.horizontalScrollBar()->maximum(), 0);

  QTest::mouseDClick(pane.viewport(), Qt::LeftButton, {}, leftOfRow(1));
  EXPECT_EQ(pane.selectedText(), QString::fromStdString(hex));

  // Wide enough, the same line takes one row and the second row is the next line.
  pane.resize(4000, 257);
  pane.paintNow();
  QTest::mouseDClick(pane.viewport(), Qt::LeftButton, {}, leftOfRow(1));
  EXPECT_EQ(pane.selectedText(), QString(" short"));
}

TEST_F(LogPaneTest, TheViewFollowsTheNewestLineOnlyWhileItIsAtTheBottom) {
  add(0, 1000);
  EXPECT_TRUE(pane.framePending()) << "new lines wait for the next frame";
  pane.paintNow();
  EXPECT_FALSE(pane.framePending());
  EXPECT_GT(bar().maximum(), 900);
  EXPECT_EQ(bar().value(), bar().maximum());
  // The newest line is in view: the last row of the view holds it.
  QTest::mouseDClick(pane.viewport(), Qt::LeftButton, {},
                     leftOfRow(bar().pageStep() - 1));
  EXPECT_EQ(pane.selectedText(), QString(" > 999 "));

  // Scrolled up, the view stays where the user put it while lines come in.
  bar().setValue(10);
  add(1000, 1100);
  pane.paintNow();
  EXPECT_EQ(bar().value(), 10);
  EXPECT_EQ(pane.firstVisibleLine(), 10);

  // Back at the bottom, it follows again; the frame's timer does it too.
  bar().setValue(bar().maximum());
  add(1100, 1200);
  ASSERT_TRUE(ServeUntil([&] { return !pane.framePending(); }));
  EXPECT_EQ(bar().value(), bar().maximum());
  EXPECT_EQ(pane.firstVisibleLine(), 1200 - bar().pageStep());
}

TEST_F(LogPaneTest, ClearingDropsEveryLineAndItsMemory) {
  add(0, 5000);
  pane.paintNow();
  ASSERT_GT(pane.storeCapacityBytes(), 5000u);
  pane.selectAll();
  pane.clearLines();
  pane.paintNow();
  EXPECT_EQ(pane.lineCount(), 0);
  EXPECT_EQ(pane.storeCapacityBytes(), 0u);
  EXPECT_EQ(bar().maximum(), 0);
  EXPECT_EQ(pane.selectedText(), QString()) << "the selection went with the lines";
  add(7, 8);
  EXPECT_EQ(pane.lines(), QStringList{" > 7 "});
}

TEST_F(LogPaneTest, CopiesWhatTheMouseSelectedAndAllAfterCtrlA) {
  add(0, 5);
  pane.paintNow();
  // From the start of the second line to past the end of the fourth.
  QTest::mousePress(pane.viewport(), Qt::LeftButton, {}, leftOfRow(1));
  QTest::mouseMove(pane.viewport(), QPoint(pane.viewport()->width() - 2, leftOfRow(3).y()));
  QTest::mouseRelease(pane.viewport(), Qt::LeftButton, {},
                      QPoint(pane.viewport()->width() - 2, leftOfRow(3).y()));
  EXPECT_EQ(pane.selectedText(), QString(" > 1 \n > 2 \n > 3 "));

  QApplication::clipboard()->clear();
  QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QString(" > 1 \n > 2 \n > 3 "));

  QTest::keyClick(&pane, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QString(" > 0 \n > 1 \n > 2 \n > 3 \n > 4 "));

  // Typing changes nothing: the pane is read-only.
  QTest::keyClicks(&pane, "abc");
  QTest::keyClick(&pane, Qt::Key_Delete);
  EXPECT_EQ(pane.lineCount(), 5);
}

TEST_F(LogPaneTest, TheContextMenuCopiesTheSelection) {
  add(0, 3);
  pane.paintNow();
  QTest::mouseDClick(pane.viewport(), Qt::LeftButton, {}, leftOfRow(2));
  QApplication::clipboard()->clear();
  QStringList offered;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* action : menu->actions()) {
      offered << action->text();
      if (action->text() == "&Copy") action->trigger();
    }
    menu->close();
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, leftOfRow(2),
                          pane.viewport()->mapToGlobal(leftOfRow(2)));
  QApplication::sendEvent(pane.viewport(), &event);
  EXPECT_EQ(offered, (QStringList{"&Copy", "Select All"}));
  EXPECT_EQ(QApplication::clipboard()->text(), QString(" > 2 "));
}

// While lines pour in, the view follows them at every frame but the scroll
// bar only a few times a second; it catches up once they stop, and at once
// when the user reaches for it.
TEST_F(LogPaneTest, TheScrollBarCatchesUpWithTheViewWhenLinesStopOrTheUserScrolls) {
  add(0, 1000);
  pane.paintNow();
  const int page = bar().pageStep();
  ASSERT_EQ(bar().maximum(), 1000 - page);

  add(1000, 1100);
  ASSERT_TRUE(ServeUntil([&] { return !pane.framePending(); }));
  EXPECT_EQ(pane.firstVisibleLine(), 1100 - page) << "the view follows whether the bar has or not";
  ASSERT_TRUE(ServeUntil([&] { return !pane.scrollBarPending(); }));
  EXPECT_EQ(bar().maximum(), 1100 - page);
  EXPECT_EQ(bar().value(), bar().maximum());

  // The wheel, mid-flood: the bar first learns of every line, then moves up
  // from the true end; the view stays there while more lines come.
  add(1100, 1200);
  ASSERT_TRUE(ServeUntil([&] { return !pane.framePending(); }));
  const QPoint inside = leftOfRow(2);
  QWheelEvent wheel(inside, pane.viewport()->mapToGlobal(inside), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(pane.viewport(), &wheel);
  EXPECT_EQ(bar().maximum(), 1200 - page);
  const int scrolledTo = bar().value();
  EXPECT_LT(scrolledTo, 1200 - page);
  EXPECT_GT(scrolledTo, 1100 - page);
  EXPECT_EQ(pane.firstVisibleLine(), scrolledTo);
  add(1200, 1300);
  pane.paintNow();
  EXPECT_EQ(pane.firstVisibleLine(), scrolledTo);
  EXPECT_EQ(bar().maximum(), 1300 - page);
}

// Every frame places the view at the newest lines, which lays them out,
// whether the pane is painted or not. Out of sight, the layouts it keeps
// stay as few as on the screen; back on the screen, it shows the right lines.
TEST_F(LogPaneTest, KeepsFewLayoutsWhileHidden) {
  add(0, 1000);
  pane.paintNow();
  PaintCounter paints;
  pane.viewport()->installEventFilter(&paints);
  pane.hide();
  EXPECT_LE(AddWithFrames(pane, 1000, 6000), LogPane::kMaxKeptLayouts);
  EXPECT_EQ(paints.paints, 0) << "nothing was painted meanwhile";
  pane.show();
  expectShownAtTheNewestLine(paints, 6000);
}

// A desktop unmaps a minimized window and Qt hears that it is no longer
// exposed: the window is still visible to its widgets, but nothing in it is
// painted. The offscreen platform keeps a minimized window exposed, so the
// test marks it unmapped as Qt does on that report; showing it normal again
// exposes it.
TEST_F(LogPaneTest, KeepsFewLayoutsWhileItsWindowIsMinimized) {
  add(0, 1000);
  pane.paintNow();
  PaintCounter paints;
  pane.viewport()->installEventFilter(&paints);
  pane.showMinimized();
  pane.setAttribute(Qt::WA_Mapped, false);
  ServeFor(50);
  paints.paints = 0;
  EXPECT_LE(AddWithFrames(pane, 1000, 6000), LogPane::kMaxKeptLayouts);
  EXPECT_TRUE(pane.isVisible());
  EXPECT_EQ(paints.paints, 0) << "nothing was painted meanwhile";
  pane.showNormal();
  expectShownAtTheNewestLine(paints, 6000);
}

TEST_F(LogPaneTest, KeepsFewLayoutsWhenNeverShown) {
  LogPane unseen(nullptr);
  unseen.resize(497, 257);
  EXPECT_LE(AddWithFrames(unseen, 0, 6000), LogPane::kMaxKeptLayouts);
  EXPECT_EQ(unseen.lineCount(), 6001);
}

// Heap in use as malloc counts it; sanitizer builds replace malloc and
// report nothing here, which leaves the store's own figure to the test.
std::size_t HeapInUse() { return mallinfo2().uordblks; }

TEST_F(LogPaneTest, AMillionLinesTakeLittleAndClearingGivesItAllBack) {
  constexpr int kLines = 1'000'000;
  malloc_trim(0);
  const std::size_t heapBefore = HeapInUse();
  add(0, kLines);
  pane.paintNow();
  const std::size_t heapFull = HeapInUse();
  EXPECT_EQ(pane.lineCount(), kLines);
  EXPECT_EQ(pane.line(kLines - 1), QString(" > 999999 "));
  EXPECT_LE(pane.storeCapacityBytes() / kLines, 40u);
  EXPECT_LE((heapFull - std::min(heapFull, heapBefore)) / kLines, 40u);

  pane.clearLines();
  pane.paintNow();
  EXPECT_EQ(pane.storeCapacityBytes(), 0u);
  const std::size_t heapCleared = HeapInUse();

  // A second session's worth: the same again, and nothing stays behind.
  add(0, kLines);
  pane.paintNow();
  pane.clearLines();
  pane.paintNow();
  EXPECT_EQ(pane.storeCapacityBytes(), 0u);
  EXPECT_LE(HeapInUse(), heapCleared + 256 * 1024);
  EXPECT_LE(heapCleared, heapBefore + 256 * 1024);
}

}  // namespace

}  // namespace telvano
