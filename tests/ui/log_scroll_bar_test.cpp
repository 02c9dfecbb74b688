// The log pane's scroll bar repaints only when its picture changes.
#include <gtest/gtest.h>

#include <string>

#include "paint_counter.h"
#include "ui/log_scroll_bar.h"

namespace telvano {

namespace {

// One state of the bar as setAll takes it, above a minimum of 0. Each case settles a fresh bar in
// one state, moves it to the other and counts the paints; the second test scrolls by slider
// actions instead.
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
    // A maximum of 10 with a page of 15 gives a handle of 15/25 of its track, and 20 gives 15/35;
    // at 10'000 the share is under one pixel, so the smallest size applies.
    bar.setAll(0, c.from.maximum, c.from.page, c.from.value);
    PaintCounter counter;
    ASSERT_TRUE(ShowAndSettle(bar, counter)) << "shown, it paints and then rests";

    bar.setAll(0, c.to.maximum, c.to.page, c.to.value);
    if (c.repaints) {
      EXPECT_TRUE(ServeUntil([&] { return counter.paints > 0; }));
    } else {
      // An absent paint cannot be waited for, so events are served for a fixed time first.
      ServeFor(300);
      EXPECT_EQ(counter.paints, 0);
    }
    // Even without a paint the new range and value must be taken.
    EXPECT_EQ(bar.maximum(), c.to.maximum);
    EXPECT_EQ(bar.value(), c.to.value);
  }
}

TEST(LogScrollBarTest, TheUsersScrollingRepaintsAsAnyScrollBarDoes) {
  TestApp();
  LogScrollBar bar(Qt::Vertical, nullptr);
  bar.resize(14, 241);
  bar.setAll(0, 10'000, 15, 10'000);
  PaintCounter counter;
  ASSERT_TRUE(ShowAndSettle(bar, counter));
  // Steps from 10'000 to 9'985; the next action goes on to 0.
  bar.triggerAction(QAbstractSlider::SliderPageStepSub);
  bar.triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_TRUE(ServeUntil([&] { return counter.paints > 0; }));
  EXPECT_EQ(bar.value(), 0);
}

}  // namespace

}  // namespace telvano
