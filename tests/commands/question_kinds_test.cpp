// The command line answers the core's questions by their kind (--force for a
// file that exists, --yes for doubtful data): each command must ask the
// question of its kind, or a flag would answer the wrong one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "commands/dump_commands.h"
#include "commands/memory_write_command.h"
#include "commands/sysex_file_commands.h"

namespace telvano {

namespace files_test {

namespace {

class QuestionKinds : public CommandFixture {
 protected:
  void openPort() {
    state.PortOpen = true;
    state.LinkClosed = false;
    state.Settling = false;
  }
};

TEST_F(QuestionKinds, EachCommandAsksItsOwnKindAndNoLeavesEverythingAsItWas) {
  const Bytes dump = {0xF0, 0x43, 0x10, 0x7F, 0xF7};
  const Bytes notSysEx = {0x01, 0x02, 0x03};
  struct Case {
    const char* name;
    Question asked;
    std::function<void()> run;
    std::function<void()> unchanged;
  };
  const std::string existing = dir / "there.syx";
  const std::vector<Case> cases = {
      {"save over an existing file", Question::ReplaceFile,
       [&] {
         holdData(dump);
         WriteBytes(existing, notSysEx);
         const FileResult saved = SaveDump(ctx, existing);
         EXPECT_EQ(saved.cause, FileCause::Exists);
       },
       [&] {
         EXPECT_EQ(ReadBytes(existing), notSysEx);
         EXPECT_EQ(heldData(), dump);
       }},
      {"arm over an unsaved dump", Question::DropUnsavedDump,
       [&] {
         holdData(dump);
         state.DumpUnsaved = true;
         EXPECT_FALSE(ArmDump(ctx));
       },
       [&] {
         EXPECT_EQ(heldData(), dump);
         EXPECT_FALSE(state.DumpArmed);
       }},
      {"write data that is not SysEx", Question::WriteDoubtfulData,
       [&] {
         holdData(notSysEx);
         WriteToMemory(ctx);
       },
       [&] {
         EXPECT_TRUE(link.blocks.empty());
         EXPECT_FALSE(state.Write.running);
       }},
  };
  openPort();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.questions.clear();
    window.yesNoAnswers.assign({false});
    c.run();
    EXPECT_EQ(window.questions, std::vector<Question>{c.asked});
    c.unchanged();
    state.DumpUnsaved = false;
  }
}

}  // namespace

}  // namespace files_test

}  // namespace telvano
