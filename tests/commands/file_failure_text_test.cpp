/*
 * Checks the log line made from a file result, one table row per case. Each row pairs a hand-built
 * result with its full expected text, so no file is touched. Failed rows carry an errno value,
 * Refused rows a cause of the program's own, and Done stands for success.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "commands/file_failure_text.h"

namespace telvano {

// Every file failure reaches the log through one text: the step says what
// could not be done, the cause why.
struct FailureCase {
  FileResult result;
  // The whole line, including the space at either end, which is part of the comparison.
  const char* line;
};

class FileFailureText : public testing::TestWithParam<FailureCase> {};

TEST_P(FileFailureText, SaysWhatFailedWhereAndWhy) {
  EXPECT_EQ(FileFailureLine(GetParam().result), GetParam().line);
}

// For example, step Save with "/ro/a.syx" and EACCES gives "could not be saved" and "Permission
// denied". The errno wordings are those of the system's C library on Linux. Done gives an empty
// line. Without a name generator the cases are numbered from 0, so a row put in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileFailureText,
    testing::Values(
        FailureCase{FileResult::Failed(FileStep::Open, "/d/a.syx", ENOENT),
                    " File /d/a.syx could not be opened: No such file or directory "},
        FailureCase{FileResult::Failed(FileStep::Open, "/d", EISDIR),
                    " File /d could not be opened: Is a directory "},
        FailureCase{FileResult::Refused(FileStep::Open, "/dev/null", FileCause::NotRegular),
                    " File /dev/null could not be opened: Not a regular file "},
        FailureCase{FileResult::Refused(FileStep::Load, "/d/e.syx", FileCause::Empty),
                    " File /d/e.syx could not be loaded: the file is empty "},
        FailureCase{FileResult::Failed(FileStep::Read, "/d/a.syx", EIO),
                    " File /d/a.syx could not be read: Input/output error "},
        FailureCase{FileResult::Failed(FileStep::Save, "/ro/a.syx", EACCES),
                    " File /ro/a.syx could not be saved: Permission denied "},
        FailureCase{FileResult::Failed(FileStep::Save, "/d/loop", ELOOP),
                    " File /d/loop could not be saved: Too many levels of symbolic links "},
        FailureCase{FileResult::Refused(FileStep::Save, "/c/preferences.ini", FileCause::Unstorable),
                    " File /c/preferences.ini could not be saved: the value cannot be stored in it "},
        FailureCase{FileResult::Done(), ""}));

}  // namespace telvano
