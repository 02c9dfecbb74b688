// The log pane's scroll bar repaints only when its picture changes.
#include <gtest/gtest.h>

#include <QEvent>
#include <string>

#include "qt_test_app.h"
#include "ui/log_scroll_bar.h"

namespace {

class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

struct Setting {
  int maximum, page, value;
};

TEST(LogScrollBarTest, RepaintsOnlyWhenTheHandleOrItsEndsChange) {
  struct Case {
    const char* name;
    Setting from, to;
    bool repaints;
  } cases[] = {
      // A handle at its smallest at the bottom stays put while lines are added.
      {"more lines, view at the end", {10'000, 15, 10'000}, {10'016, 15, 10'016}, false},
      {"nothing changes", {10'000, 15, 10'000}, {10'000, 15, 10'000}, false},
      {"the user's place, far up", {10'000, 15, 0}, {10'000, 15, 5'000}, true},
      {"a few lines: the handle shrinks", {10, 15, 10}, {20, 15, 20}, true},
      {"away from the end", {10'000, 15, 10'000}, {10'000, 15, 9'999}, true},
      {"nothing left to scroll", {10, 15, 10}, {0, 15, 0}, true},
  };
  TestApp();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogScrollBar bar(Qt::Vertical, nullptr);
    bar.resize(14, 241);
    bar.setAll(0, c.from.maximum, c.from.page, c.from.value);
    bar.show();
    PaintCounter counter;
    bar.installEventFilter(&counter);
    ASSERT_TRUE(ServeUntil([&] { return counter.paints > 0; })) << "shown, it paints once";
    counter.paints = 0;

    bar.setAll(0, c.to.maximum, c.to.page, c.to.value);
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(counter.paints > 0, c.repaints);
    EXPECT_EQ(bar.maximum(), c.to.maximum);
    EXPECT_EQ(bar.value(), c.to.value);
  }
}

TEST(LogScrollBarTest, TheUsersScrollingRepaintsAsAnyScrollBarDoes) {
  TestApp();
  LogScrollBar bar(Qt::Vertical, nullptr);
  bar.resize(14, 241);
  bar.setAll(0, 10'000, 15, 10'000);
  bar.show();
  PaintCounter counter;
  bar.installEventFilter(&counter);
  ASSERT_TRUE(ServeUntil([&] { return counter.paints > 0; }));
  counter.paints = 0;
  bar.triggerAction(QAbstractSlider::SliderPageStepSub);
  bar.triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_TRUE(ServeUntil([&] { return counter.paints > 0; }));
  EXPECT_EQ(bar.value(), 0);
}

}  // namespace
