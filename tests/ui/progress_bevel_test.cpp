// The separator under the status line as a progress bar.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <string>

#include "paint_counter.h"
#include "qt_test_app.h"
#include "ui/bevel_frame.h"
#include "ui/progress_bevel.h"

namespace telvano {

namespace {

using Span = ProgressBevel::Span;

class ProgressBevelTest : public ::testing::Test {
 protected:
  ProgressBevelTest() { bar.setGeometry(16, 289, 473, 8); }
  // Made before the bar: a widget needs the application.
  QApplication& app = TestApp();
  ProgressBevel bar{nullptr};
};

// The inside is 471 pixels: 473 less the edge on either side.
TEST_F(ProgressBevelTest, KnownTotalFillsItsShareFromTheLeft) {
  struct Case {
    long done, total;
    Span span;
  };
  const Case cases[] = {
      {0, 300, {0, 0}},     {128, 300, {0, 200}}, {256, 300, {0, 401}},
      {300, 300, {0, 471}}, {400, 300, {0, 471}},  // never past the end
  };
  for (const Case& c : cases) {
    bar.setProgress(c.done, c.total);
    EXPECT_EQ(bar.span(), c.span) << c.done << " of " << c.total;
  }
}

TEST_F(ProgressBevelTest, UnknownTotalSlidesAlongWithTheBytes) {
  const long step = ProgressBevel::kBytesPerStep;
  const int bar94 = 471 / 5;  // the sliding bar's width
  struct Case {
    long done;
    Span span;
  };
  const Case cases[] = {
      {10 * step, {0, 10}},                  // coming in at the left
      {200 * step, {200 - bar94, bar94}},    // whole, under way
      {500 * step, {500 - bar94, 471 - (500 - bar94)}},  // leaving at the right
      {(471 + bar94 + 3) * step, {0, 3}},    // and in again
  };
  for (const Case& c : cases) {
    bar.setProgress(c.done, 0);
    EXPECT_EQ(bar.span(), c.span) << c.done;
  }
  // Another byte within the same step moves nothing.
  bar.setProgress(10 * step, 0);
  const Span before = bar.span();
  bar.setProgress(10 * step + 1, 0);
  EXPECT_EQ(bar.span(), before);
}

// Idle, the bar is the separator, pixel for pixel; running, it is not.
TEST_F(ProgressBevelTest, IdleLooksExactlyLikeThePlainBevel) {
  BevelFrame plain({BevelFrame::Edge::Lowered}, nullptr);
  plain.setGeometry(16, 289, 473, 8);
  const QImage separator = plain.grab().toImage();

  bar.setProgress(150, 300);
  EXPECT_NE(bar.grab().toImage(), separator);
  bar.setProgress(0, 0);
  EXPECT_EQ(bar.span(), Span{});
  EXPECT_EQ(bar.grab().toImage(), separator);
}

// A capture moves the bar with every few chunks, hundreds of times a second;
// it is repainted at most every kRepaintMs, and the last position always is.
TEST_F(ProgressBevelTest, RepaintsAtMostEveryFewHundredthsWhileBytesPourIn) {
  PaintCounter counter;
  ASSERT_TRUE(ShowAndSettle(bar, counter));
  ASSERT_FALSE(bar.repaintPending());

  QElapsedTimer clock;
  clock.start();
  constexpr int kMoves = 200;
  for (int i = 1; i <= kMoves; ++i) {
    bar.setProgress(i * ProgressBevel::kBytesPerStep, 0);
    QCoreApplication::processEvents();
  }
  const qint64 elapsed = clock.elapsed();
  ASSERT_TRUE(ServeUntil([&] { return !bar.repaintPending(); }));
  QCoreApplication::processEvents();
  EXPECT_GE(counter.paints, 1) << "the last position is shown";
  EXPECT_LE(counter.paints, elapsed / ProgressBevel::kRepaintMs + 2)
      << kMoves << " moves in " << elapsed << " ms";
  EXPECT_EQ(bar.span().start + bar.span().width, kMoves);
}

// Each edge is one pixel: grey at the top and left and white at the bottom
// and right when lowered, the other way round when raised; the bottom-right
// colour takes the top-right and bottom-left corners.
TEST(BevelFrameTest, EdgesArePixelExact) {
  QApplication& app = TestApp();
  (void)app;
  const QRgb grey = qRgb(160, 160, 160);
  const QRgb white = qRgb(255, 255, 255);
  BevelFrame panel({BevelFrame::Edge::Lowered, BevelFrame::Edge::Raised}, nullptr);
  panel.setGeometry(0, 0, 20, 10);
  const QImage image = panel.grab().toImage();
  ASSERT_EQ(image.size(), QSize(20, 10));
  const QRgb inside = image.pixel(10, 5);
  EXPECT_NE(inside, grey);
  EXPECT_NE(inside, white);
  struct Pixel {
    int x, y;
    QRgb colour;
  } pixels[] = {
      // the outer, lowered edge
      {0, 0, grey}, {10, 0, grey}, {0, 5, grey},
      {10, 9, white}, {19, 5, white}, {19, 0, white}, {0, 9, white}, {19, 9, white},
      // the inner, raised edge
      {1, 1, white}, {10, 1, white}, {1, 5, white},
      {10, 8, grey}, {18, 5, grey}, {18, 1, grey}, {1, 8, grey},
      // nothing else
      {2, 2, inside}, {17, 7, inside},
  };
  for (const Pixel& p : pixels) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    EXPECT_EQ(image.pixel(p.x, p.y) & 0xFFFFFF, p.colour & 0xFFFFFF);
  }
}

}  // namespace

}  // namespace telvano
