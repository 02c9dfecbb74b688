// The documents that list the converter keys (the bash completion, the
// manual page, the README, the Windows README) list exactly the table's, in its order, and the
// manual page says of each what -c's help says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "serial/converter_table.h"

namespace telvano {

namespace {

// A file that can't be opened gives an empty string rather than an error, so the failure shows in
// the caller's search, which then finds nothing.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> TableKeys() {
  std::vector<std::string> keys;
  for (const ConverterRow& row : kConverterTable) keys.emplace_back(row.key);
  return keys;
}

// Splits at whitespace, and runs of it give no empty words, so callers can turn punctuation into
// spaces without counting them.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

const std::filesystem::path kSource = TELVANO_SOURCE_DIR;

TEST(ConverterTableDocuments, TheBashCompletionOffersTheKeys) {
  const std::string text = ReadText(kSource / "data" / "telvano-cli.bash-completion");
  std::smatch m;
  // Group 1 is the quoted word list on the line after the case label. The raw string needs its own
  // delimiter because the pattern itself contains a bracket followed by a quote.
  ASSERT_TRUE(std::regex_search(text, m, std::regex(R"re(-c\|--converter\)\s*\n\s*COMPREPLY=\(\$\(compgen -W "([^"]*)")re")))
      << "the completion of -c";
  EXPECT_EQ(Words(m[1]), TableKeys());
}

TEST(ConverterTableDocuments, TheManualPageDescribesEachKeyAsTheHelpDoes) {
  std::string text = ReadText(kSource / "data" / "telvano-cli.1.in");
  const auto start = text.find(".BR \\-c \", \" \\-\\-converter");
  ASSERT_NE(start, std::string::npos);
  // If no .TP follows, end is npos and the substr below takes the rest of the page.
  const auto end = text.find(".TP", start);
  std::string entry = text.substr(start, end - start);
  // The page writes a hyphen as \-, which must become a plain one before the texts are compared
  // with helpText.
  entry = std::regex_replace(entry, std::regex(R"(\\-)"), "-");
  std::vector<std::string> keys;
  const std::regex item(R"(\n\.B (\S+)\n\(([^)]*)\))");
  for (auto at = std::sregex_iterator(entry.begin(), entry.end(), item); at != std::sregex_iterator();
       ++at) {
    keys.push_back((*at)[1]);
    const ConverterRow* row = ConverterRowByKey((*at)[1].str());
    // Stops here for a key of no row, since the next line dereferences the row.
    ASSERT_NE(row, nullptr) << (*at)[1];
    EXPECT_EQ((*at)[2].str(), row->helpText);
  }
  EXPECT_EQ(keys, TableKeys());
}

TEST(ConverterTableDocuments, TheReadmeNamesTheKeys) {
  const std::string text = ReadText(kSource / "README.md");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(the converter \(((?:`\w+`(?:, )?)+)\))")));
  // "`cts`, `rts`" becomes words separated by spaces; comparing vectors then checks order and
  // repeats too.
  EXPECT_EQ(Words(std::regex_replace(m[1].str(), std::regex("[`,]"), " ")), TableKeys());
}

TEST(ConverterTableDocuments, TheWindowsReadmeNamesTheKeys) {
  const std::string text = ReadText(kSource / "data" / "windows" / "README.txt");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(Converter types \(-c\): ([^.]*)\.)")));
  // "cts (...), rts (...) and usb (...)": the words before each bracket.
  std::vector<std::string> keys;
  // The brackets go first, with their contents, because words or commas inside them would
  // otherwise be taken for keys.
  const std::string list = std::regex_replace(m[1].str(), std::regex(R"(\([^)]*\))"), " ");
  for (const std::string& word : Words(std::regex_replace(list, std::regex(","), " "))) {
    if (word != "and" && word != "or") keys.push_back(word);
  }
  EXPECT_EQ(keys, TableKeys());
}

}  // namespace

}  // namespace telvano
