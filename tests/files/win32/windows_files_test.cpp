// The files of the tool on Windows: names in UTF-8 through the wide calls,
// the replace that never leaves half a file, the refusals of folders and
// devices (never opened), and where the settings live.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/file_bytes.h"
#include "files/file_kind.h"
#include "files/new_file.h"
#include "files/output_path.h"
#include "files/replace_file.h"
#include "files/settings_file.h"
#include "files/sysex_file_reader.h"
#include "files/utf8_path.h"
#include "files/win32/wide_text.h"

namespace telvano {

namespace files_test {
namespace {

namespace fs = std::filesystem;

// Letters outside every single-byte code page at once: Latin, Greek,
// Cyrillic, Japanese, and one beyond the 16-bit plane (a surrogate pair).
const std::string kNonAsciiName =
    "Gr\xC3\xBC\xC3\x9F" "e-\xCE\xB1\xCE\xB2-\xD0\xB4\xD0\xB0\xD0\xBC\xD0\xBF-"
    "\xE9\x9F\xB3\xE8\x89\xB2-\xF0\x9F\x8E\xB9.syx";

std::string Join(const fs::path& folder, const std::string& name) {
  return Utf8Text(folder / Utf8Path(name));
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(Utf8Text(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

// Sets an environment variable (wide, so any letters survive) for one scope.
class EnvironmentOverride {
 public:
  EnvironmentOverride(const wchar_t* name, const std::optional<std::string>& value) : name_(name) {
    wchar_t old[32768];
    const DWORD length = GetEnvironmentVariableW(name, old, 32768);
    if (length > 0 && length < 32768) previous_ = std::wstring(old, length);
    std::wstring wide;
    if (value) WideFromUtf8(*value, wide);
    SetEnvironmentVariableW(name, value ? wide.c_str() : nullptr);
  }
  ~EnvironmentOverride() { SetEnvironmentVariableW(name_, previous_ ? previous_->c_str() : nullptr); }

 private:
  const wchar_t* name_;
  std::optional<std::wstring> previous_;
};

TEST(WindowsReplaceFile, NewAndExistingFilesWithNonAsciiNamesGetEveryByteExactly) {
  TempFolder dir{"telvano-win"};
  // A folder with such a name too: the temporary file is made inside it.
  const fs::path folder = dir.path() / Utf8Path("\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0");
  fs::create_directory(folder);
  const std::string path = Join(folder, kNonAsciiName);

  ASSERT_TRUE(ReplaceFileContents(path, Pattern(70000)).ok());
  EXPECT_EQ(ReadBytes(path), Pattern(70000));

  // 0D 0A and 1A stay as they are: no text mode anywhere on the way.
  const FileResult again = ReplaceFileContents(path, AllByteValues());
  ASSERT_TRUE(again.ok()) << again.error;
  EXPECT_EQ(ReadBytes(path), AllByteValues());
  EXPECT_EQ(Names(folder), std::vector<std::string>{kNonAsciiName}) << "no temporary file is left";
}

TEST(WindowsReplaceFile, EmptyContentsGiveAnEmptyFile) {
  TempFolder dir{"telvano-win"};
  const std::string path = dir / "dump.syx";
  WriteBytes(path, Pattern(100));
  ASSERT_TRUE(ReplaceFileContents(path, Bytes{}).ok());
  EXPECT_TRUE(fs::exists(Utf8Path(path)));
  EXPECT_EQ(ReadBytes(path), Bytes{});
}

// A path longer than the old 260-character limit still saves.
TEST(WindowsReplaceFile, APathLongerThanTheOldLimitIsSaved) {
  TempFolder dir{"telvano-win"};
  fs::path folder = dir.path();
  for (int i = 0; i < 5; ++i) folder /= std::string(60, static_cast<char>('a' + i));
  // Made through the same long-path rule, since the narrow call would fail.
  std::wstring wide;
  std::string partial = Utf8Text(dir.path());
  for (int i = 0; i < 5; ++i) {
    partial += "\\" + std::string(60, static_cast<char>('a' + i));
    ASSERT_TRUE(WideFilePath(partial, wide));
    ASSERT_TRUE(CreateDirectoryW(wide.c_str(), nullptr)) << GetLastError();
  }
  const std::string path = partial + "\\dump.syx";
  ASSERT_GT(path.size(), 300u);

  const FileResult saved = ReplaceFileContents(path, Bytes{0xF0, 0x7E, 0xF7});
  ASSERT_TRUE(saved.ok()) << saved.error;
  SysExFileReader reader;
  ASSERT_TRUE(reader.open(path).ok());
  ASSERT_TRUE(reader.measure(1000).ok());
  Bytes back(reader.length());
  std::size_t got = 0;
  ASSERT_TRUE(reader.readInto(back.data(), got).ok());
  EXPECT_EQ(back, (Bytes{0xF0, 0x7E, 0xF7}));
}

// What is refused leaves what was there as it was, and leaves no temporary
// file behind.
TEST(WindowsReplaceFile, RefusalsAndFailuresLeaveTheOldFileAndNoTemporary) {
  TempFolder dir{"telvano-win"};
  const Bytes old = Pattern(500);

  // A folder in the way.
  fs::create_directory(dir.path() / "folder.syx");
  FileResult result = ReplaceFileContents(dir / "folder.syx", Pattern(10));
  EXPECT_EQ(result.step, FileStep::Save);
  EXPECT_EQ(result.cause, FileCause::Errno);
  EXPECT_EQ(result.error, EISDIR);

  // A read-only file is not replaced behind the user's back.
  const std::string readOnly = dir / "read-only.syx";
  WriteBytes(readOnly, old);
  std::wstring wide;
  ASSERT_TRUE(WideFilePath(readOnly, wide));
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
  result = ReplaceFileContents(readOnly, Pattern(10));
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.error, EACCES);
  SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadBytes(readOnly), old);

  // A folder that is not there.
  result = ReplaceFileContents(dir / "gone\\dump.syx", Pattern(10));
  EXPECT_EQ(result.error, ENOENT);

  // A name Windows cannot hold.
  result = ReplaceFileContents(dir / "a?b.syx", Pattern(10));
  EXPECT_FALSE(result.ok());
  EXPECT_NE(result.error, 0);

  // Bytes that are not UTF-8 are no name at all.
  result = ReplaceFileContents(Utf8Text(dir.path()) + "\\bad-\xFF.syx", Pattern(10));
  EXPECT_EQ(result.error, EILSEQ);

  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"folder.syx", "read-only.syx"}));
}

// Device names are devices in every folder and with any extension; saving to
// one or loading from one is refused without opening it (a serial port
// opened to look at it would be taken from its user).
TEST(WindowsDeviceNames, AreRefusedByLoadAndSaveWithoutBeingOpened) {
  struct Case {
    const char* name;
    bool device;
  };
  const Case cases[] = {
      {"NUL", true},           {"nul.syx", true},        {"C:\\dumps\\COM3", true},
      {"c:/dumps/com1.syx", true}, {"LPT9", true},       {"con", true},
      {"AUX .txt", true},      {"\\\\.\\COM10", true},   {"//./COM12", true},
      {"COM0", false},         {"COM10", false},         {"com3x.syx", false},
      {"dump-COM3.syx", false}, {"C:\\nul\\dump.syx", false}, {"NULL", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsDeviceName(c.name), c.device);
  }

  TempFolder dir{"telvano-win"};
  for (const std::string& name : {std::string("NUL"), dir / "com1.syx", std::string("\\\\.\\COM3")}) {
    SCOPED_TRACE(name);
    const FileResult saved = ReplaceFileContents(name, Pattern(10));
    EXPECT_EQ(saved.step, FileStep::Save);
    EXPECT_EQ(saved.cause, FileCause::NotRegular);
    SysExFileReader reader;
    const FileResult opened = reader.open(name);
    EXPECT_EQ(opened.step, FileStep::Open);
    EXPECT_EQ(opened.cause, FileCause::NotRegular);
    int error = -1;
    EXPECT_EQ(KindOfFile(name, error), FileKind::Other);
  }
  EXPECT_TRUE(dir.names().empty());
}

TEST(WindowsSysExFileReader, ReadsNonAsciiNamesAndRefusesFoldersAndMissingFiles) {
  TempFolder dir{"telvano-win"};
  const std::string path = Join(dir.path(), kNonAsciiName);
  WriteBytes(path, AllByteValues());

  SysExFileReader reader;
  ASSERT_TRUE(reader.open(path).ok());
  ASSERT_TRUE(reader.measure(10000).ok());
  ASSERT_EQ(reader.length(), AllByteValues().size());
  Bytes back(reader.length());
  std::size_t got = 0;
  ASSERT_TRUE(reader.readInto(back.data(), got).ok());
  EXPECT_EQ(got, back.size());
  EXPECT_EQ(back, AllByteValues());

  // Open while another program writes it: Linux would let the load go on.
  std::wstring wide;
  ASSERT_TRUE(WideFilePath(path, wide));
  const HANDLE writer = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  SysExFileReader shared;
  EXPECT_TRUE(shared.open(path).ok());
  CloseHandle(writer);

  const FileResult folder = reader.open(Utf8Text(dir.path()));
  EXPECT_EQ(folder.step, FileStep::Open);
  EXPECT_EQ(folder.error, EISDIR);

  const FileResult missing = reader.open(dir / "missing.syx");
  EXPECT_EQ(missing.step, FileStep::Open);
  EXPECT_EQ(missing.error, ENOENT);

  const std::string empty = dir / "empty.syx";
  WriteBytes(empty, {});
  ASSERT_TRUE(reader.open(empty).ok());
  const FileResult measured = reader.measure(10);
  EXPECT_EQ(measured.step, FileStep::Load);
  EXPECT_EQ(measured.cause, FileCause::Empty);
}

TEST(WindowsFileKind, TellsFilesFoldersAndMissingNames) {
  TempFolder dir{"telvano-win"};
  const std::string file = Join(dir.path(), kNonAsciiName);
  WriteBytes(file, {1});
  int error = -1;
  EXPECT_EQ(KindOfFile(file, error), FileKind::Regular);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(KindOfFile(Utf8Text(dir.path()), error), FileKind::Folder);
  EXPECT_EQ(KindOfFile(dir / "missing.syx", error), FileKind::Missing);
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(IsSymbolicLink(file));
}

TEST(WindowsSettingsLocation, IsTelvanoInTheRoamingApplicationData) {
  struct Case {
    const char* appData;
    std::string expected;
  };
  const Case cases[] = {
      {"C:\\Users\\ann\\AppData\\Roaming", "C:\\Users\\ann\\AppData\\Roaming\\Telvano"},
      {"\\\\server\\profiles\\ann", "\\\\server\\profiles\\ann\\Telvano"},
      {nullptr, ""},
      {"", ""},
      {"AppData\\Roaming", ""},  // relative: would move with the current folder
      {"C:AppData", ""},         // relative to the drive's current folder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.appData ? c.appData : "(unset)");
    EXPECT_EQ(AppDataConfigDirectory(c.appData), c.expected);
  }

  // From the environment, with the user's name in letters outside the code
  // page.
  TempFolder dir{"telvano-win"};
  const std::string appData = Join(dir.path(), "\xC3\x85sa-\xE9\x9F\xB3");
  EnvironmentOverride set(L"APPDATA", appData);
  EXPECT_EQ(UserConfigDirectory(), appData + "\\Telvano");
  EnvironmentOverride unset(L"APPDATA", std::nullopt);
  EXPECT_EQ(UserConfigDirectory(), "");
}

// The settings go to %APPDATA%\Telvano unless the start folder holds a
// TELVANO.ini, with the same bytes a Linux build writes.
TEST(WindowsSettingsLocation, StartFolderFirstThenAppDataWithTheSameBytesAsOnLinux) {
  TempFolder start{"telvano-win"};
  TempFolder roaming{"telvano-win"};
  const std::string appData = Join(roaming.path(), "\xC3\x85sa");
  EnvironmentOverride set(L"APPDATA", appData);
  const fs::path previous = fs::current_path();
  fs::current_path(start.path());

  const Settings chosen{ConverterType::VirtualCom, ConverterType::CtsHandshake, true, "\\\\.\\COM10"};
  // flags 0x20 | virtual 0x02 | multi 0x04, the name, its end.
  const Bytes expected{0x26, '\\', '\\', '.', '\\', 'C', 'O', 'M', '1', '0', 0x00};
  EXPECT_EQ(EncodeSettings(chosen), expected);

  SettingsFile first(UserConfigDirectory());
  EXPECT_EQ(first.read(), std::nullopt);
  ASSERT_TRUE(first.write(chosen).ok());
  EXPECT_EQ(ReadBytes(appData + "\\Telvano\\TELVANO.ini"), expected);
  EXPECT_TRUE(start.names().empty());

  WriteBytes(Utf8Text(start.path() / "TELVANO.ini"), {0x21, 'C', 'O', 'M', '3', 0x00});
  SettingsFile second(UserConfigDirectory());
  const std::optional<Settings> read = second.read();
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->portName, "COM3");
  EXPECT_EQ(read->converter, ConverterType::RtsHandshake);
  EXPECT_EQ(second.directory(), Utf8Text(start.path()));

  fs::current_path(previous);
}

// A kept dump goes into a new file only: one that is there is never touched.
TEST(WindowsNewFile, IsMadeOnceWithItsBytesAndNeverReplacesOne) {
  TempFolder dir{"telvano-win"};
  const std::string path = Join(dir.path(), kNonAsciiName);
  ASSERT_EQ(WriteNewFile(path, AllByteValues()), 0);
  EXPECT_EQ(ReadBytes(path), AllByteValues());
  EXPECT_EQ(WriteNewFile(path, Pattern(10)), EEXIST);
  EXPECT_EQ(ReadBytes(path), AllByteValues());
  EXPECT_EQ(WriteNewFile(dir / "gone\\kept.syx", Pattern(10)), ENOENT);

  EXPECT_EQ(CheckFolderTakesNewFiles(Utf8Text(dir.path())), 0);
  EXPECT_EQ(CheckFolderTakesNewFiles(path), ENOTDIR);
  EXPECT_EQ(CheckFolderTakesNewFiles(dir / "gone"), ENOENT);
}

// The dump's output path is judged before the capture, with Windows' names.
TEST(WindowsOutputPath, IsJudgedBeforeTheCapture) {
  TempFolder dir{"telvano-win"};
  const std::string existing = Join(dir.path(), kNonAsciiName);
  WriteBytes(existing, {1});
  fs::create_directory(dir.path() / "folder.syx");
  struct Case {
    std::string path;
    bool replace;
    FileCause cause;
    int error;
  };
  const Case cases[] = {
      {Join(dir.path(), "new-\xC3\xBC.syx"), false, FileCause::Errno, 0},
      {existing, false, FileCause::Exists, 0},
      {existing, true, FileCause::Errno, 0},
      {dir / "folder.syx", true, FileCause::Errno, EISDIR},
      {"COM3", true, FileCause::NotRegular, 0},
      {dir / "nul.syx", true, FileCause::NotRegular, 0},
      {dir / "gone\\dump.syx", false, FileCause::Errno, ENOENT},
      {existing + "\\dump.syx", false, FileCause::Errno, ENOTDIR},
      {"", false, FileCause::Errno, ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const FileResult result = CheckOutputPath(c.path, c.replace);
    EXPECT_EQ(result.cause, c.cause);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.ok(), c.cause == FileCause::Errno && c.error == 0);
  }
}

TEST(WindowsOutputPath, APartialDumpIsKeptBesideTheChosenFileUnderANewName) {
  TempFolder dir{"telvano-win"};
  const std::string chosen = Join(dir.path(), "Gr\xC3\xBC\xC3\x9F" "e.syx");
  WriteBytes(chosen, {1, 2});
  std::string first;
  ASSERT_TRUE(SavePartialDump(chosen, Pattern(3000), first).ok());
  std::string second;
  ASSERT_TRUE(SavePartialDump(chosen, Pattern(10), second).ok());
  EXPECT_NE(first, second);
  EXPECT_EQ(ReadBytes(first), Pattern(3000));
  EXPECT_EQ(ReadBytes(second), Pattern(10));
  EXPECT_EQ(ReadBytes(chosen), (Bytes{1, 2}));
  const std::string name = Utf8Text(Utf8Path(first).filename());
  EXPECT_EQ(name.rfind("Gr\xC3\xBC\xC3\x9F" "e.partial-", 0), 0u) << name;
  EXPECT_EQ(Utf8Text(Utf8Path(first).parent_path()), Utf8Text(dir.path()));
}

}  // namespace
}  // namespace files_test

}  // namespace telvano
