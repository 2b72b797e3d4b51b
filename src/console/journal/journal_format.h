// What a journal of the in-place rewrite holds and where it lies: its text and its name.
// Whether one found may be trusted is own_files' rule (distrustOfFileToApply); where one
// lies that cannot lie beside its file, the program's state folder (file_paths).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view JournalPrefix = ".zozizavi-journal.";
// No file the program writes comes near this; a bigger journal is none of its own.
inline constexpr std::size_t JournalSizeLimit = 1 << 20;
// Where a journal that fails a check is moved, so that it is kept but never taken again.
inline constexpr std::string_view DamagedJournalSuffix = ".damaged";

// ".zozizavi-journal.DEV.INO" for the file of that device and inode.
std::string journalNameOf(dev_t device, ino_t inode);
// The device and inode a journal's name stands for; nothing for another name.
struct FileIdentity {
  std::string device;
  std::string inode;
  bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> identityInJournalName(std::string_view name);
FileIdentity identityOf(const struct stat& info);

// What a journal records of the bytes its file held before the rewrite, so that a start
// can tell a file its save could have left (the old bytes, the new ones, or any mix of the
// two byte by byte, as a write cut short or put back leaves) from one saved again since.
struct OldBytes {
  std::size_t size = 0;       // the old file's length
  std::string covered;        // its bytes that the new content covers: the first min(old, new)
  std::uint32_t tailSum = 0;  // the CRC-32 of its bytes beyond the new content's length, of
                              // the first TailSumLimit of them
};
// How far beyond the new content's length the old bytes are summed: a huge file with a second
// name is saved without being read whole, and a robot file ends long before.
inline constexpr std::size_t TailSumLimit = 1 << 16;

// The journal's text. folder is the absolute folder of the file for a journal in the state
// folder, empty for one beside the file; name is the file's plain name in that folder.
// With old, format 3, which records them; without, format 2.
std::string journalText(long writer, const struct stat& info, const std::string& folder,
                        const std::string& name, std::string_view content,
                        const OldBytes* old = nullptr);

// A journal as read back. Format 1 (version 1.0.0 of the program) named its file by an
// absolute path and had no checksum; its folder and name are taken from that path.
struct Journal {
  int format = 0;
  long writer = 0;
  FileIdentity identity;
  std::string folder;  // empty: the folder the journal lies in
  std::string name;
  std::string content;
  std::optional<OldBytes> old;  // format 3: what the file held before
  bool whole = false;    // cut short otherwise: its file was never touched
  bool damaged = false;  // whole in length, yet its checksum or its fields do not agree
};

// The journal in text, or nothing when it is no journal of the program's.
std::optional<Journal> parseJournal(std::string_view text);

// The CRC-32 (as zip and PNG compute it) of the bytes; with the sum of the bytes before
// them, the sum of both together.
std::uint32_t checksumOf(std::string_view bytes, std::uint32_t before = 0);

// The CRC-32 of the open file's bytes from offset to its end or TailSumLimit bytes on,
// whichever comes first, read a piece at a time; the errno of a failing read, or 0.
[[nodiscard]] int checksumFrom(int fd, std::size_t offset, std::uint32_t& sum);

// What the file's bytes are to the journal's save: what it could have left (Untouched: the old
// bytes; Done: the new ones; HalfDone: a mix of the two) or none of these (SavedSince).
enum class SaveState { Untouched, HalfDone, Done, SavedSince };
// From the file's first bytes (up to the new content's length), its length and the sum of
// its bytes beyond the new content's length (checksumFrom).
SaveState saveStateOf(const Journal& journal, std::string_view head, std::size_t length,
                      std::uint32_t tailSum);

// Whether the process that wrote a journal still runs. A journal under this process's own
// number was left by an earlier process that had the number: this one removes each journal
// it writes before it writes the next.
bool journalWriterRuns(long writer);


