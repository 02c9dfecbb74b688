// The console's own pieces: the progress line and when it is drawn, the exit
// status a run ends with, and which of the window's log lines become
// messages.
#include <gtest/gtest.h>

#include "cli/cli_front_end.h"
#include "cli/duration_text.h"
#include "cli/exit_status.h"
#include "cli/progress_line.h"

namespace telvano {

namespace {

TEST(ProgressLine, NamesBytesBlocksRateAndTimeLeft) {
  struct Case {
    ProgressFigures figures;
    const char* expected;
  };
  // The rate is bytes over seconds: 12000 in 4.0 s gives 3.0 kB/s, while the rows at 0.1 and 0.2 s
  // show none. Percentages are cut, not rounded: 999 of 4000 is 24.975 and shows 24%. Time left is
  // rounded up: 2999 bytes at 1001 a second is just under 3 s and shows 3, but 3001 at 999 is just
  // over and shows 4. A dump may pass its expected size, so 102% is not capped, and it shows no
  // time left.
  const Case table[] = {
      {{1, 0, 0, 0.0}, "dump: 1 byte, 0 blocks"},
      {{12000, 0, 3, 0.1}, "dump: 12000 bytes, 3 blocks"},
      {{12000, 0, 1, 4.0}, "dump: 12000 bytes, 1 block, 3.0 kB/s"},
      {{1280, 3540, 1, 0.2}, "write: 1280 of 3540 bytes (36%), 1 block"},
      {{1000, 4000, 0, 1.0}, "write: 1000 of 4000 bytes (25%), 0 blocks, 1.0 kB/s, 3 s left"},
      {{1001, 4000, 0, 1.0}, "write: 1001 of 4000 bytes (25%), 0 blocks, 1.0 kB/s, 3 s left"},
      {{999, 4000, 0, 1.0}, "write: 999 of 4000 bytes (24%), 0 blocks, 1.0 kB/s, 4 s left"},
      {{4000, 4000, 2, 2.0}, "write: 4000 of 4000 bytes (100%), 2 blocks, 2.0 kB/s, 0 s left"},
      // A dump whose instrument is known shows how much of its size came.
      {{2000, 0, 0, 0.1, 4104}, "dump: 2000 of 4104 bytes (48%), 0 blocks"},
      {{4200, 0, 2, 2.0, 4104}, "dump: 4200 of 4104 bytes (102%), 2 blocks, 2.1 kB/s"},
  };
  for (const Case& c : table) EXPECT_EQ(FormatProgress(c.figures), c.expected);
}

TEST(ProgressMeter, OnATerminalRedrawsInPlaceAtMostTenTimesASecond) {
  ProgressMeter meter(/*terminal=*/true);
  const ProgressFigures f{100, 0, 0, 0};
  const auto first = meter.update(f, 0.0);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, "\rdump: 100 bytes, 0 blocks\x1b[K");
  // Just 0.05 s after the first drawing, so it is held back; 0.11 s is past the tenth of a second.
  EXPECT_FALSE(meter.update(f, 0.05));
  EXPECT_TRUE(meter.update(f, 0.11));
  // A message wipes the bar, and the bar comes back with the next update.
  EXPECT_EQ(meter.clearForMessage(), std::optional<std::string>("\r\x1b[K"));
  EXPECT_FALSE(meter.clearForMessage()) << "nothing drawn, nothing to wipe";
  // This comes 0.01 s after the last drawing and is still drawn, because wiping the bar also lifts
  // the time limit.
  EXPECT_TRUE(meter.update(f, 0.12));
  EXPECT_EQ(meter.finish(), std::optional<std::string>("\r\x1b[K"));
}

TEST(ProgressMeter, ElsewherePlainLinesAtMostOnceASecond) {
  ProgressMeter meter(/*terminal=*/false);
  const ProgressFigures f{100, 0, 0, 0};
  // The first update prints nothing but starts the clock, so the line at 1.0 is the first one due.
  // The next is due at 2.0, which is why 1.9 gives none.
  EXPECT_FALSE(meter.update(f, 0.0)) << "a transfer shorter than a second shows none";
  EXPECT_FALSE(meter.update(f, 0.5));
  const auto line = meter.update(f, 1.0);
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, "dump: 100 bytes, 0 blocks\n");
  EXPECT_FALSE(meter.update(f, 1.9));
  EXPECT_TRUE(meter.update(f, 2.0));
  EXPECT_FALSE(meter.finish()) << "no bar to wipe in a log";
  EXPECT_FALSE(meter.clearForMessage());
}

TEST(ExitStatus, TheCauseThatExplainsTheOthersWins) {
  struct Case {
    RunFacts facts;
    int status;
  };
  // The rows with two facts fix the order of precedence: a failed port beats an interrupt, which
  // beats a lost link, then an overload, then a file failure, then doubtful data. Separately,
  // unsent data beats a timeout, and a timeout beats doubtful data. Designated initializers must
  // follow the order in which RunFacts declares its fields.
  const Case table[] = {
      {{}, 0},
      {{.doubtful = true}, 1},
      {{.timedOut = true}, 5},
      {{.timedOut = true, .doubtful = true}, 5},
      {{.notSent = true}, 7},
      {{.notSent = true, .timedOut = true}, 7},
      {{.overloaded = true, .doubtful = true}, 8},
      {{.overloaded = true, .fileFailed = true}, 8},
      {{.linkLost = true, .overloaded = true}, 4},
      {{.fileFailed = true, .doubtful = true}, 6},
      {{.linkLost = true, .doubtful = true}, 4},
      {{.linkLost = true, .fileFailed = true}, 4},
      {{.interrupted = true, .linkLost = true}, 130},
      {{.interrupted = true, .doubtful = true}, 130},
      {{.portFailed = true, .interrupted = true}, 3},
      {{.portFailed = true}, 3},
  };
  for (const Case& c : table) EXPECT_EQ(ExitStatusFor(c.facts), c.status);
}

TEST(DurationText, IsWrittenAsPeopleWriteIt) {
  // Whole numbers carry no decimal point, fractions no trailing zeros, and neither the smallest
  // nor the largest value here turns to exponent form.
  const std::pair<double, const char*> table[] = {
      {0.5, "0.5 s"}, {30, "30 s"}, {2.25, "2.25 s"}, {0.001, "0.001 s"}, {86400, "86400 s"}};
  for (const auto& [seconds, text] : table) EXPECT_EQ(DurationText(seconds), text);
}

TEST(LogLines, AreTrimmed) {
  EXPECT_EQ(TrimmedLine("  File a.syx has been saved. "), "File a.syx has been saved.");
  // A line of blanks alone trims to an empty string.
  EXPECT_EQ(TrimmedLine("   "), "");
}

}  // namespace

}  // namespace telvano
