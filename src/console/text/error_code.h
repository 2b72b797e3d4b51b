// The failure that console and file operations raise: a numbered error code, as the
// program shows it to the user, plus the file it concerns (empty when none).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace error {
constexpr int IllegalFunctionCall = 5;
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int TypeMismatch = 13;
// An item of a data file longer than any number needs (ItemByteLimit): no file of the
// program, so it is refused before the rest of a huge file is read.
constexpr int LineBufferOverflow = 23;
constexpr int FileNotFound = 53;
constexpr int DeviceIoError = 57;
constexpr int DiskFull = 61;
constexpr int InputPastEnd = 62;
constexpr int TooManyFiles = 67;
constexpr int PermissionDenied = 70;
constexpr int DiskNotReady = 71;
constexpr int DiskMediaError = 72;
constexpr int PathFileAccessError = 75;
constexpr int PathNotFound = 76;
}  // namespace error

class ErrorCode : public std::runtime_error {
 public:
  explicit ErrorCode(int code, std::string file = {});
  // A failure whose cause says more than its code: code 75 for a folder in a file's place
  // is "is a folder" (FolderMeaning). meaning is a text that lasts the whole run; an empty
  // one stands for the code's own.
  ErrorCode(int code, std::string file, std::string_view meaning);

  int code() const { return code_; }
  const std::string& file() const { return file_; }
  // The cause in words: the one given, else the code's (errorMeaning). The editor's error
  // screen shows it in capitals, the tools' messages as it is.
  std::string_view meaning() const;

 private:
  int code_;
  std::string file_;
  std::string_view meaning_;
};

// A short English text for a code ("file not found"), for messages outside the screen.
std::string_view errorMeaning(int code);

// The cause of error 75 when a folder stands where a data file is read or written.
inline constexpr std::string_view FolderMeaning = "is a folder";
// The causes of error 75 when standard input is closed, or open for writing only.
inline constexpr std::string_view ClosedInputMeaning = "is closed";
inline constexpr std::string_view WriteOnlyInputMeaning = "is not open for reading";

// The cause of a failed save when every hidden name tried for its new content was taken:
// somebody fills the folder with files of the names the program makes.
inline constexpr std::string_view TemporaryNamesTakenMeaning =
    "every hidden name tried for its new content was taken";

// The cause of error 75 when the name is a symbolic link that another user made to a file
// they do not own: followed, it would let them aim the program's reads and writes at
// someone else's file.
inline constexpr std::string_view ForeignLinkMeaning = "is another user's link";

// The cause of a refused rewrite in place whose journal would have to name a folder deeper
// than the system can open by its path.
inline constexpr std::string_view TooDeepForJournalMeaning =
    "lies too deep to be rewritten in place safely";

// The cause of error 53 when the name is a symbolic link to a file that is not there.
inline constexpr std::string_view DanglingLinkMeaning = "is a link to a file that is not there";

// The cause of error 75 when a file of several names lies in a folder that others may write
// and cannot be replaced: a second name there may be another user's, and a rewrite in place
// would write through it into the file it shares.
inline constexpr std::string_view SharedNamesMeaning = "has another name in a shared folder";

// The causes of error 75 when a save would write into a file of another user that is not
// the file it read or looked at: they took the user's file away and put one of their own
// under its name, which would hand them the user's new content (mayWriteIntoFile). The
// quit knows the workspace files it read at start; SAVE and EXPORT the file they looked at
// just before they opened it.
inline constexpr std::string_view ReplacedSinceStartMeaning =
    "was replaced by another user since the start";
inline constexpr std::string_view ReplacedWhileSavedMeaning =
    "was replaced by another user while it was saved";

// What the program was doing when the operating system refused: the same errno maps to
// different codes for a read (a missing file is 53) and a write (a missing folder is 76).
enum class FileAccess { Read, Write };

// Maps an errno value onto the program's error codes; the one table of that mapping.
int errorCodeFromErrno(int errnoValue, FileAccess access);
