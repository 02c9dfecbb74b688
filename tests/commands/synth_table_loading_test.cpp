// The built-in table with the user's own file in the settings folder: its
// entries add to the table or replace those of the same key, its refused
// lines are named with the file and the line, and no file is no problem.
#include "commands/synth_table_loading.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "synths/synth_table_text.h"

namespace telvano {

namespace {

// Binary mode keeps the line ends exactly as given. The stream closes on return, so the text is in
// the file before the table is loaded.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Counted from the built-in text itself, so the tests below need no change when entries are added
// to it.
std::size_t BuiltInCount() {
  return ParseSynthTable(BuiltInSynthTableText(), kBuiltInSynthOrigin).entries.size();
}

TEST(SynthTableLoading, WithoutAUserFileTheBuiltInTableLoadsSilently) {
  TempFolder folder;
  std::vector<std::string> problems;
  const SynthTable table = LoadSynthTable(folder.path().string(), problems);
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  EXPECT_EQ(table.entries().size(), BuiltInCount());
  ASSERT_NE(table.find("tx7"), nullptr);
}

TEST(SynthTableLoading, TheUsersEntriesReplaceAndAddAndTheirBadLinesAreNamed) {
  TempFolder folder;
  const std::string path = UserSynthFilePath(folder.path().string());
  WriteText(path,
            "[tx7]\r\nmaker = Yamaha\r\nmodel = TX7 (mine)\r\nholds = bank\r\n"
            "request = F0 43 2n 09 F7\r\nblocks = 2\r\nbytes = 8208\r\nheader = F0 43 0n 09\r\n"
            "volume = 11\r\n"
            "[mysynth]\nmaker = Me\nmodel = One\nholds = all\nrequest = none\nblocks = 1\n"
            "bytes = 10\nheader = F0 7D\n");
  std::vector<std::string> problems;
  const SynthTable table = LoadSynthTable(folder.path().string(), problems);
  // The unknown field costs only its own line: the tx7 entry around it is still taken, as the
  // checks below show.
  ASSERT_EQ(problems, (std::vector<std::string>{path + " line 9: unknown field 'volume'"}));
  // Two entries in the file but one more in the table: tx7 takes the place of the built-in one and
  // mysynth is new.
  EXPECT_EQ(table.entries().size(), BuiltInCount() + 1);
  const SynthEntry* tx7 = table.find("tx7");
  ASSERT_NE(tx7, nullptr);
  EXPECT_EQ(tx7->model, "TX7 (mine)");
  EXPECT_EQ(tx7->blocks, 2);
  EXPECT_EQ(tx7->origin, path);
  EXPECT_TRUE(tx7->aliases.empty()) << "the whole entry is replaced";
  ASSERT_NE(table.find("mysynth"), nullptr);
}

TEST(SynthTableLoading, AUserFileThatIsAFolderIsSaidAndTheBuiltInTableStays) {
  TempFolder folder;
  // The path exists but cannot be read as a file, which must be reported, unlike a path that is
  // missing.
  std::filesystem::create_directory(UserSynthFilePath(folder.path().string()));
  std::vector<std::string> problems;
  const SynthTable table = LoadSynthTable(folder.path().string(), problems);
  ASSERT_EQ(problems.size(), 1u);
  // rfind from position 0 asks whether the message starts with the path and a colon; the reason
  // after it is left open.
  EXPECT_EQ(problems[0].rfind(UserSynthFilePath(folder.path().string()) + ": ", 0), 0u) << problems[0];
  EXPECT_EQ(table.entries().size(), BuiltInCount());
}

}  // namespace

}  // namespace telvano
