// Error codes: what an ErrorCode tells outside the screen, and the one mapping of the
// operating system's errno values onto the program's codes.
#include "console/text/error_code.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

TEST(ErrorCodeText, NamesCodeMeaningAndFile) {
  const ErrorCode withFile(error::FileNotFound, "ZRVMAX.DAT");
  EXPECT_EQ(withFile.code(), 53);
  EXPECT_EQ(withFile.file(), "ZRVMAX.DAT");
  EXPECT_STREQ(withFile.what(), "error 53 (file not found): ZRVMAX.DAT");
  EXPECT_STREQ(ErrorCode(error::IllegalFunctionCall).what(), "error 5 (illegal function call)");
}

// A folder where a file is read keeps its code, 75, but says what it is, on the screen and in
// the tools' messages alike; a failure given no cause of its own says its code's.
TEST(ErrorCodeText, ACauseOfItsOwnReplacesTheCodesMeaning) {
  const ErrorCode folder(error::PathFileAccessError, "DIR.ZRV", FolderMeaning);
  EXPECT_EQ(folder.code(), 75);
  EXPECT_EQ(folder.meaning(), "is a folder");
  EXPECT_STREQ(folder.what(), "error 75 (is a folder): DIR.ZRV");
  EXPECT_EQ(ErrorCode(error::PathFileAccessError, "P").meaning(), "path/file access error");
  // An empty cause is none: the message never shows "()".
  EXPECT_STREQ(ErrorCode(error::PathFileAccessError, "/dev/null", "").what(),
               "error 75 (path/file access error): /dev/null");
}

TEST(ErrorCodeText, EveryCodeOfTheProgramHasItsOwnMeaning) {
  const int codes[] = {5, 6, 7, 13, 53, 57, 61, 62, 67, 70, 71, 72, 75, 76};
  for (int code : codes) {
    EXPECT_NE(errorMeaning(code), "unknown error") << code;
    for (int other : codes) {
      if (other == code) continue;
      EXPECT_NE(errorMeaning(code), errorMeaning(other)) << code << " " << other;
    }
  }
  EXPECT_EQ(errorMeaning(62), "input past end of file");
  EXPECT_EQ(errorMeaning(99), "unknown error");
}

struct ErrnoCase {
  int errnoValue;
  int onRead;
  int onWrite;
};

TEST(ErrnoMapping, ReadAndWrite) {
  constexpr ErrnoCase cases[] = {
      {ENOENT, 53, 76},  {ENOTDIR, 76, 76}, {ENOSPC, 61, 61}, {EDQUOT, 61, 61},
      {EACCES, 70, 70},  {EPERM, 70, 70},   {EROFS, 70, 70},  {EISDIR, 75, 75},
      {EMFILE, 67, 67},  {ENFILE, 67, 67},  {EIO, 57, 57},    {EAGAIN, 70, 70},
      {EBUSY, 70, 70},   {ETXTBSY, 70, 70}, {ENOLCK, 70, 70}, {EDEADLK, 70, 70},
      // Causes the table does not name: a read cannot find the file, a write fails.
      {EINVAL, 53, 57},  {EOVERFLOW, 53, 57},
  };
  for (const ErrnoCase& c : cases) {
    EXPECT_EQ(errorCodeFromErrno(c.errnoValue, FileAccess::Read), c.onRead) << c.errnoValue;
    EXPECT_EQ(errorCodeFromErrno(c.errnoValue, FileAccess::Write), c.onWrite) << c.errnoValue;
  }
}

}  // namespace
