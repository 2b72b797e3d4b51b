// The writer of data files: its exact bytes, the replacement of a file by rename and its
// rewrite in place, and what stays on disk when any step of either fails.
#include "console/saving/number_file_writer.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/files/file_system_calls.h"
#include "console/files/number_file_reader.h"
#include "console/files/own_files.h"
#include "console/journal/journal_format.h"
#include "console/text/error_code.h"
#include "support/error_of.h"
#include "support/file_system_calls_override.h"
#include "support/folder_facts.h"
#include "support/no_versions.h"
#include "support/state_folder.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------
// Writing

TEST(Writer, WritesLinesOfCommaSeparatedItems) {
  TempFolder folder;
  NumberFileWriter writer = NumberFileWriter::open("ZARVDAT1.DAT", noVersionsKept(), FolderSync::now(), std::nullopt);
  writer.writeLine({61, 53, 7, 0});
  writer.writeLine({-1});
  const std::vector<std::int16_t> limits{0, -1, 32767, -32768};
  writer.writeLine(limits);
  writer.close();
  EXPECT_EQ(folder.read("ZARVDAT1.DAT"), "61,53,7,0\r\n-1\r\n0,-1,32767,-32768\r\n");
}

TEST(Writer, WhatItWritesReadsBack) {
  TempFolder folder;
  {
    NumberFileWriter writer = NumberFileWriter::open("ROUND.DAT", noVersionsKept(), FolderSync::now(), std::nullopt);
    for (int i = -32768; i <= 32767; i += 97) writer.writeLine({static_cast<std::int16_t>(i), 0});
    writer.close();
  }
  NumberFileReader reader = NumberFileReader::open("ROUND.DAT");
  for (int i = -32768; i <= 32767; i += 97) {
    ASSERT_EQ(reader.readInteger(), i);
    ASSERT_EQ(reader.readInteger(), 0);
  }
  EXPECT_EQ(errorOf([&] { reader.readInteger(); }), error::InputPastEnd);
}

TEST(Writer, ReplacesALongerFileOnlyAtClose) {
  TempFolder folder;
  std::string old;
  for (int i = 0; i < 1000; ++i) old += std::to_string(i) + "\r\n";
  folder.write("ZARVDAT1.DAT", old);

  NumberFileWriter writer = NumberFileWriter::open("ZARVDAT1.DAT", noVersionsKept(), FolderSync::now(), std::nullopt);
  writer.writeLine({1});
  writer.writeLine({2});
  writer.writeLine({3});
  EXPECT_EQ(folder.read("ZARVDAT1.DAT"), old);
  writer.close();
  EXPECT_EQ(folder.read("ZARVDAT1.DAT"), "1\r\n2\r\n3\r\n");
  EXPECT_EQ(folderNames(), std::vector<std::string>{"ZARVDAT1.DAT"});
}

TEST(Writer, NewFileIsHiddenUntilClose) {
  TempFolder folder;
  NumberFileWriter writer = NumberFileWriter::open("NEW.DAT", noVersionsKept(), FolderSync::now(), std::nullopt);
  writer.writeLine({5});
  for (const std::string& name : folderNames()) EXPECT_EQ(name.front(), '.') << name;
  writer.close();
  EXPECT_EQ(folderNames(), std::vector<std::string>{"NEW.DAT"});
}

TEST(Writer, WithoutCloseLeavesTheOldFileAndNothingElse) {
  TempFolder folder;
  folder.write("ZARVDAT1.DAT", "9,9\r\n");
  {
    NumberFileWriter writer = NumberFileWriter::open("ZARVDAT1.DAT", noVersionsKept(), FolderSync::now(), std::nullopt);
    writer.writeLine({1, 2});
  }
  {
    NumberFileWriter writer = NumberFileWriter::open("OTHER.DAT", noVersionsKept(), FolderSync::now(), std::nullopt);
    writer.writeLine({1, 2});
  }
  EXPECT_EQ(folder.read("ZARVDAT1.DAT"), "9,9\r\n");
  EXPECT_EQ(folderNames(), std::vector<std::string>{"ZARVDAT1.DAT"});
}

TEST(Writer, MovedWriterKeepsOneFile) {
  TempFolder folder;
  NumberFileWriter first = NumberFileWriter::open("A.DAT", noVersionsKept(), FolderSync::now(), std::nullopt);
  first.writeLine({1});
  NumberFileWriter second = std::move(first);
  second.writeLine({2});
  second.close();
  EXPECT_EQ(folder.read("A.DAT"), "1\r\n2\r\n");
  EXPECT_EQ(folderNames(), std::vector<std::string>{"A.DAT"});
}

TEST(Writer, KeepsTheOldPermissionsAndGivesNewFilesTheUmasksOnes) {
  TempFolder folder;
  folder.write("OLD.DAT", "1\r\n");
  ::chmod("OLD.DAT", 0640);
  const mode_t previousMask = ::umask(027);
  for (const char* name : {"OLD.DAT", "NEW.DAT"}) {
    NumberFileWriter writer = NumberFileWriter::open(name, noVersionsKept(), FolderSync::now(), std::nullopt);
    writer.writeLine({2});
    writer.close();
  }
  ::umask(previousMask);
  EXPECT_EQ(permissionsOf("OLD.DAT"), 0640u);
  EXPECT_EQ(permissionsOf("NEW.DAT"), 0640u);
}

TEST(Writer, ReplacesTheFileALinkPointsTo) {
  TempFolder folder;
  fs::create_directory("real");
  folder.write("real/ROBOT.DAT", "old\r\n");
  fs::create_symlink("real/ROBOT.DAT", "ZARVDAT1.DAT");
  NumberFileWriter writer = NumberFileWriter::open("ZARVDAT1.DAT", noVersionsKept(), FolderSync::now(), std::nullopt);
  writer.writeLine({3});
  writer.close();
  EXPECT_TRUE(fs::is_symlink("ZARVDAT1.DAT"));
  EXPECT_EQ(folder.read("real/ROBOT.DAT"), "3\r\n");
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"ZARVDAT1.DAT", "real"}));
}

// A file without write bits is the PC's read-only file; root must not replace it either.
TEST(WriterOpen, RefusesReadOnlyFilesAndFolders) {
  TempFolder folder;
  folder.write("LOCKED.DAT", "1,2,3\r\n");
  ::chmod("LOCKED.DAT", 0444);
  fs::create_directory("FOLDER.DAT");
  EXPECT_EQ(errorOf([] { NumberFileWriter::open("LOCKED.DAT", noVersionsKept(), FolderSync::now(), std::nullopt); }), error::PathFileAccessError);
  EXPECT_EQ(errorOf([] { NumberFileWriter::open("locked.dat", noVersionsKept(), FolderSync::now(), std::nullopt); }), error::PathFileAccessError);
  EXPECT_EQ(errorOf([] { NumberFileWriter::open("FOLDER.DAT", noVersionsKept(), FolderSync::now(), std::nullopt); }), error::PathFileAccessError);
  EXPECT_EQ(errorOf([] { NumberFileWriter::open("MISSING/ZARVDAT1.DAT", noVersionsKept(), FolderSync::now(), std::nullopt); }), error::PathNotFound);
  EXPECT_EQ(folder.read("LOCKED.DAT"), "1,2,3\r\n");
  EXPECT_EQ(permissionsOf("LOCKED.DAT"), 0444u);
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"FOLDER.DAT", "LOCKED.DAT"}));
}

// ---------------------------------------------------------------------------------------
// Failures of the operating system, made through the seam

void writeTwoLines(const char* name) {
  NumberFileWriter writer = NumberFileWriter::open(name, noVersionsKept(), FolderSync::now(), std::nullopt);
  writer.writeLine({1, 2});
  writer.writeLine({3});
  writer.close();
}

// What the fake calls do: how many bytes the disk still takes, and the errno they fail with.
std::size_t bytesLeft = 0;
int failure = 0;
int interruptions = 0;

ssize_t writeUntilFull(int fd, const void* data, std::size_t size) {
  if (bytesLeft == 0) {
    errno = ENOSPC;
    return -1;
  }
  const std::size_t count = std::min(size, bytesLeft);
  bytesLeft -= count;
  return systemFileCalls().write(fd, data, count);
}
ssize_t writeThreeBytesAtATime(int fd, const void* data, std::size_t size) {
  if (interruptions > 0) {
    --interruptions;
    errno = EINTR;
    return -1;
  }
  ++interruptions;
  return systemFileCalls().write(fd, data, std::min<std::size_t>(size, 3));
}
int failingFsync(int) {
  errno = failure;
  return -1;
}
int failingFchmod(int, mode_t) {
  errno = failure;
  return -1;
}
int failingClose(int fd) {
  systemFileCalls().close(fd);
  errno = failure;
  return -1;
}
int failingRename(const char*, const char*) {
  errno = failure;
  return -1;
}
int failingOpen(const char*, int, mode_t) {
  errno = failure;
  return -1;
}

struct WriterFailure {
  const char* name;
  std::function<void(FileSystemCalls&)> install;
  int expected;
};

void PrintTo(const WriterFailure& c, std::ostream* out) { *out << c.name; }

class WriterCloseFailure : public ::testing::TestWithParam<WriterFailure> {};

// Whatever step fails, the old file stays byte for byte and no new file is left behind.
TEST_P(WriterCloseFailure, LeavesTheOldFileWhole) {
  TempFolder folder;
  const std::string old = "1,2,3\r\n4,5,6\r\n";
  folder.write("ZARVDAT1.DAT", old);
  ::chmod("ZARVDAT1.DAT", 0640);
  FileSystemCallsOverride seam;
  NumberFileWriter writer = NumberFileWriter::open("ZARVDAT1.DAT", noVersionsKept(), FolderSync::now(), std::nullopt);
  for (int line = 0; line < 100; ++line) writer.writeLine({1000, 2000, 3000});
  GetParam().install(seam.calls());
  EXPECT_EQ(errorOf([&] { writer.close(); }), GetParam().expected);
  EXPECT_EQ(folder.read("ZARVDAT1.DAT"), old);
  EXPECT_EQ(permissionsOf("ZARVDAT1.DAT"), 0640u);
  EXPECT_EQ(folderNames(), std::vector<std::string>{"ZARVDAT1.DAT"});
}

INSTANTIATE_TEST_SUITE_P(Steps, WriterCloseFailure, ::testing::Values(
    WriterFailure{"DiskFullAtOnce", [](FileSystemCalls& c) { bytesLeft = 0; c.write = writeUntilFull; }, 61},
    WriterFailure{"DiskFullAfter100Bytes", [](FileSystemCalls& c) { bytesLeft = 100; c.write = writeUntilFull; }, 61},
    WriterFailure{"FlushFails", [](FileSystemCalls& c) { failure = EIO; c.fsync = failingFsync; }, 57},
    WriterFailure{"FlushFindsNoRoom", [](FileSystemCalls& c) { failure = ENOSPC; c.fsync = failingFsync; }, 61},
    WriterFailure{"PermissionsFail", [](FileSystemCalls& c) { failure = EIO; c.fchmod = failingFchmod; }, 57},
    WriterFailure{"CloseFails", [](FileSystemCalls& c) { failure = EDQUOT; c.close = failingClose; }, 61},
    WriterFailure{"RenameRefused", [](FileSystemCalls& c) { failure = EBUSY; c.rename = failingRename; }, 70},
    WriterFailure{"RenameFails", [](FileSystemCalls& c) { failure = EIO; c.rename = failingRename; }, 57}));

TEST(WriterWrites, CarryOnAfterShortAndInterruptedWrites) {
  TempFolder folder;
  FileSystemCallsOverride seam;
  interruptions = 0;
  seam.calls().write = writeThreeBytesAtATime;
  NumberFileWriter writer = NumberFileWriter::open("ZARVDAT1.DAT", noVersionsKept(), FolderSync::now(), std::nullopt);
  writer.writeLine({12345, -32768, 7});
  writer.close();
  EXPECT_EQ(folder.read("ZARVDAT1.DAT"), "12345,-32768,7\r\n");
}

struct OpenFailure {
  int errnoValue;
  int onRead;
  int onWrite;
};

TEST(OpenFailures, MapTheOperatingSystemsReason) {
  const OpenFailure cases[] = {
      {EMFILE, 67, 67}, {EACCES, 70, 70}, {EROFS, 70, 70}, {ENOENT, 53, 76}, {ENOSPC, 61, 61},
  };
  for (const OpenFailure& c : cases) {
    TempFolder folder;
    folder.write("ZARVDAT1.DAT", "1\r\n");
    FileSystemCallsOverride seam;
    failure = c.errnoValue;
    seam.calls().open = failingOpen;
    EXPECT_EQ(errorOf([] { NumberFileReader::open("ZARVDAT1.DAT"); }), c.onRead) << c.errnoValue;
    EXPECT_EQ(errorOf([] { NumberFileWriter::open("ZARVDAT1.DAT", noVersionsKept(), FolderSync::now(), std::nullopt); }), c.onWrite) << c.errnoValue;
    EXPECT_EQ(folder.read("ZARVDAT1.DAT"), "1\r\n");
    EXPECT_EQ(folderNames(), std::vector<std::string>{"ZARVDAT1.DAT"});
  }
}


// ---------------------------------------------------------------------------------------
// Files that are not plain files

// A pipe without a writer, a socket and devices of the name: refused with 75 at once,
// neither waiting for a writer nor reading without end.
TEST(NotAPlainFile, ReaderAndWriterRefuseItAtOnce) {
  TempFolder folder;
  ASSERT_EQ(::mkfifo("PIPE.DAT", 0644), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", "SOCKET.DAT");
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  fs::create_symlink("/dev/zero", "ZERO.DAT");
  fs::create_symlink("/dev/null", "NULL.DAT");
  for (const char* name : {"PIPE.DAT", "pipe.dat", "SOCKET.DAT", "ZERO.DAT", "NULL.DAT"}) {
    EXPECT_EQ(errorOf([&] { NumberFileReader::open(name); }), error::PathFileAccessError) << name;
    EXPECT_EQ(errorOf([&] { NumberFileWriter::open(name, noVersionsKept(), FolderSync::now(), std::nullopt); }), error::PathFileAccessError) << name;
  }
  ::close(sock);
  EXPECT_EQ(folderNames(),
            (std::vector<std::string>{"NULL.DAT", "PIPE.DAT", "SOCKET.DAT", "ZERO.DAT"}));
}

int fchmodCalls = 0;
int countedFailingFchmod(int fd, mode_t mode) {
  ++fchmodCalls;
  return failingFchmod(fd, mode);
}

// A file system that keeps no modes (FAT through FUSE) refuses fchmod: the file is written
// all the same. A temporary that has the wanted mode already is not changed at all.
TEST(WriterModes, AFileSystemWithoutModesIsNoFailure) {
  for (const int refusal : {ENOSYS, ENOTSUP, EPERM}) {
    SCOPED_TRACE(strerrordesc_np(refusal));
    TempFolder folder;
    folder.write("ROBOT.ZRV", "1\r\n");
    ::chmod("ROBOT.ZRV", 0640);
    FileSystemCallsOverride seam;
    failure = refusal;
    seam.calls().fchmod = failingFchmod;
    writeTwoLines("ROBOT.ZRV");
    writeTwoLines("NEW.ZRV");
    EXPECT_EQ(folder.read("ROBOT.ZRV"), "1,2\r\n3\r\n");
    EXPECT_EQ(folder.read("NEW.ZRV"), "1,2\r\n3\r\n");
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"NEW.ZRV", "ROBOT.ZRV"}));
  }
  TempFolder folder;
  folder.write("OWN.ZRV", "1\r\n");
  ::chmod("OWN.ZRV", 0600);
  FileSystemCallsOverride seam;
  failure = EIO;
  fchmodCalls = 0;
  seam.calls().fchmod = countedFailingFchmod;
  writeTwoLines("OWN.ZRV");
  EXPECT_EQ(fchmodCalls, 0);
  EXPECT_EQ(folder.read("OWN.ZRV"), "1,2\r\n3\r\n");
}

// ---------------------------------------------------------------------------------------
// Rewriting in place


TEST(InPlace, AFileWithASecondNameStaysOneFile) {
  TempFolder folder;
  folder.write("ROBOT.ZRV", std::string(5000, '9') + "\r\n");
  fs::create_hard_link("ROBOT.ZRV", "COPY.ZRV");
  const ino_t before = inodeOf("ROBOT.ZRV");
  writeTwoLines("ROBOT.ZRV");
  EXPECT_EQ(folder.read("ROBOT.ZRV"), "1,2\r\n3\r\n");
  EXPECT_EQ(folder.read("COPY.ZRV"), "1,2\r\n3\r\n");
  EXPECT_EQ(inodeOf("ROBOT.ZRV"), before);
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"COPY.ZRV", "ROBOT.ZRV"}));
}

// A folder that refuses new files: the current one (relative names); the state folder
// elsewhere still takes the journal.
int refuseNewFiles(const char* path, int flags, mode_t mode) {
  if ((flags & O_CREAT) != 0 && path[0] != '/') {
    errno = EACCES;
    return -1;
  }
  return systemFileCalls().open(path, flags, mode);
}
int refuseNewFilesAt(int dirfd, const char* path, int flags, mode_t mode) {
  struct stat folder {}, current {};
  if ((flags & O_CREAT) != 0 && ::fstat(dirfd, &folder) == 0 && ::stat(".", &current) == 0 &&
      folder.st_dev == current.st_dev && folder.st_ino == current.st_ino) {
    errno = EACCES;
    return -1;
  }
  return systemFileCalls().openat(dirfd, path, flags, mode);
}
void refuseNewFilesHere(FileSystemCalls& calls) {
  calls.open = refuseNewFiles;
  calls.openat = refuseNewFilesAt;
}
int refuseOwner(int, uid_t, gid_t) {
  errno = EPERM;
  return -1;
}

// A folder the program may not write, and an owner it may not give: the file is rewritten
// in place and keeps its owner, its mode and its place.
TEST(InPlace, WhereNoNewFileCanTakeItsPlace) {
  struct Case {
    const char* label;
    void (*install)(FileSystemCalls&);
  };
  const Case cases[] = {
      {"folder not writable", refuseNewFilesHere},
      {"owner cannot be given", [](FileSystemCalls& c) { c.fchown = refuseOwner; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    const StateFolder state;
    folder.write("ZARVDAT1.DAT", "7\r\n");
    ::chmod("ZARVDAT1.DAT", 0604);
    // Someone else's file, as far as the owner check goes (root may hand it over).
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown("ZARVDAT1.DAT", 4321, 4321), 0);
    }
    const ino_t before = inodeOf("ZARVDAT1.DAT");
    FileSystemCallsOverride seam;
    c.install(seam.calls());
    writeTwoLines("ZARVDAT1.DAT");
    EXPECT_EQ(folder.read("ZARVDAT1.DAT"), "1,2\r\n3\r\n");
    EXPECT_EQ(inodeOf("ZARVDAT1.DAT"), before);
    EXPECT_EQ(permissionsOf("ZARVDAT1.DAT"), 0604u);
    EXPECT_EQ(folderNames(), std::vector<std::string>{"ZARVDAT1.DAT"});
    EXPECT_EQ(state.journalCount(), 0u);
  }
}

// Where neither the folder nor the state folder takes a journal, the rewrite is refused
// and the file is not touched.
TEST(InPlace, WithoutAPlaceForTheJournalNothingChanges) {
  TempFolder folder;
  const StateFolder state;
  fs::create_directories(state.journals().parent_path());
  fs::permissions(state.journals().parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  folder.write("ROBOT.ZRV", "7\r\n");
  fs::create_hard_link("ROBOT.ZRV", "COPY.ZRV");
  FileSystemCallsOverride seam;
  refuseNewFilesHere(seam.calls());
  // Root may write any folder: the state folder's refusal is made through the seam.
  seam.calls().mkdir = [](const char*, mode_t) {
    errno = EACCES;
    return -1;
  };
  EXPECT_EQ(errorOf([] { writeTwoLines("ROBOT.ZRV"); }), error::PermissionDenied);
  EXPECT_EQ(folder.read("ROBOT.ZRV"), "7\r\n");
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"COPY.ZRV", "ROBOT.ZRV"}));
}

// A save onto a huge file with a second name reads no more of it than the new content
// covers and the stretch after it that the journal sums: a sparse file of 4 GB is rewritten
// without reading or holding it.
TEST(InPlace, AHugeFileIsRewrittenWithoutReadingItWhole) {
  TempFolder folder;
  {
    const int fd = ::open("HUGE.ZRV", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{4} << 30), 0);
    ::close(fd);
  }
  fs::create_hard_link("HUGE.ZRV", "COPY.ZRV");
  FileSystemCallsOverride seam;
  static std::size_t bytesRead;
  bytesRead = 0;
  seam.calls().pread = [](int fd, void* buffer, std::size_t size, off_t offset) {
    const ssize_t count = systemFileCalls().pread(fd, buffer, size, offset);
    if (count > 0) bytesRead += static_cast<std::size_t>(count);
    return count;
  };
  writeTwoLines("HUGE.ZRV");
  EXPECT_EQ(folder.read("COPY.ZRV"), "1,2\r\n3\r\n");
  EXPECT_LE(bytesRead, 8u + TailSumLimit);
}

TEST(InPlace, NewFileInAFolderThatRefusesNewFilesIsRefused) {
  TempFolder folder;
  FileSystemCallsOverride seam;
  seam.calls().open = refuseNewFiles;
  EXPECT_EQ(errorOf([] { NumberFileWriter::open("NEW.ZRV", noVersionsKept(), FolderSync::now(), std::nullopt); }), error::PermissionDenied);
  EXPECT_EQ(folderNames(), std::vector<std::string>{});
}

// What the fake disk does in place: the errno of the reservation, and how many bytes the
// positioned writes still take.
int reservation = 0;
std::size_t pwriteBytesLeft = 0;
int pwrites = 0;

int fakeReservation(int fd, off_t offset, off_t length) {
  if (reservation != 0) {
    errno = reservation;
    return -1;
  }
  return systemFileCalls().fallocate(fd, offset, length);
}
// Fails once when the bytes run out; the old bytes then fit again where they were.
ssize_t pwriteUntilFull(int fd, const void* data, std::size_t size, off_t offset) {
  ++pwrites;
  if (pwriteBytesLeft == 0) {
    pwriteBytesLeft = SIZE_MAX;
    errno = ENOSPC;
    return -1;
  }
  const std::size_t count = std::min(size, pwriteBytesLeft);
  pwriteBytesLeft -= count;
  return systemFileCalls().pwrite(fd, data, count, offset);
}

struct InPlaceCase {
  const char* label;
  std::size_t oldLength;
  int reservation;
  std::size_t bytesTheDiskTakes;
  int expected;
  int pwritesAtMost;  // -1 for any number
};

// A file with a second name grows or shrinks in place. A full disk fails before an old byte
// changes, where the file system can reserve room and where it cannot; whatever fails, the
// old bytes are back.
TEST(InPlace, AFailureLeavesTheOldBytes) {
  const InPlaceCase cases[] = {
      {"grows", 10, 0, SIZE_MAX, 0, -1},
      {"shrinks", 20000, 0, SIZE_MAX, 0, -1},
      {"no room to reserve", 10, ENOSPC, SIZE_MAX, error::DiskFull, 0},
      {"reserving fails", 10, EIO, SIZE_MAX, error::DeviceIoError, 0},
      {"cannot reserve, grows", 10, EOPNOTSUPP, SIZE_MAX, 0, -1},
      {"cannot reserve, disk full beyond the old end", 10, EOPNOTSUPP, 100, error::DiskFull, -1},
      {"disk full over the old bytes", 20000, 0, 3000, error::DiskFull, -1},
  };
  for (const InPlaceCase& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    const std::string old = std::string(c.oldLength - 2, '8') + "\r\n";
    folder.write("ROBOT.ZRV", old);
    fs::create_hard_link("ROBOT.ZRV", "COPY.ZRV");
    FileSystemCallsOverride seam;
    reservation = c.reservation;
    pwriteBytesLeft = c.bytesTheDiskTakes;
    pwrites = 0;
    seam.calls().fallocate = fakeReservation;
    seam.calls().pwrite = pwriteUntilFull;
    NumberFileWriter writer = NumberFileWriter::open("ROBOT.ZRV", noVersionsKept(), FolderSync::now(), std::nullopt);
    std::string expected;
    for (std::int16_t line = 0; line < 1000; ++line) {
      writer.writeLine({-1234, line});
      expected += "-1234," + std::to_string(line) + "\r\n";
    }
    EXPECT_EQ(errorOf([&] { writer.close(); }), c.expected);
    pwriteBytesLeft = SIZE_MAX;
    EXPECT_EQ(folder.read("ROBOT.ZRV"), c.expected == 0 ? expected : old);
    EXPECT_EQ(folder.read("COPY.ZRV"), folder.read("ROBOT.ZRV"));
    if (c.pwritesAtMost >= 0) {
      EXPECT_LE(pwrites, c.pwritesAtMost);
    }
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"COPY.ZRV", "ROBOT.ZRV"}));
  }
}

// ---------------------------------------------------------------------------------------
// Another user's file in the place of the one read

// The cause in words of what the action raises, or nothing when it raises none.
std::string_view meaningOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ErrorCode& raised) {
    return raised.meaning();
  }
  return {};
}

constexpr uid_t Member = 4321;

// A member of a shared folder who takes a file of the user's away and puts one of their
// own under its name must not get the user's robot in it: another user's file is written
// into (in place, keeping its owner) only where it is the very file the save read before.
// A file of the user's own in its place (a checkout since the start) is saved as ever.
TEST(ReadBefore, AnotherUsersFileIsWrittenIntoOnlyWhereItIsTheFileRead) {
  if (::geteuid() != 0) GTEST_SKIP() << "a file of another user needs root";
  struct Case {
    const char* label;
    uid_t ownerRead;     // of the file read before
    bool replaced;       // another file stands under the name at the save
    uid_t ownerAtSave;   // of the file under the name then
    bool secondName;     // it has one (so it is rewritten in place)
    bool saved;
  };
  const uid_t user = ::geteuid();
  const Case cases[] = {
      {"another user's file, the one read: rewritten in place", Member, false, Member, true, true},
      {"another user's file in the place of the user's", user, true, Member, true, false},
      {"another user's file in the place of another's", Member, true, Member, true, false},
      {"another user's file, one name, in the place of the user's", user, true, Member, false, false},
      {"the user's own file in the place of the one read: replaced", user, true, user, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    const StateFolder state;
    folder.write("ROBOT.ZRV", "7\r\n");
    ASSERT_EQ(::chown("ROBOT.ZRV", c.ownerRead, c.ownerRead), 0);
    const FileAndOwner read = fileAndOwnerOf(statOf("ROBOT.ZRV"));
    if (c.replaced) {
      // Made before the old one goes, so that it has another inode.
      folder.write("NEW.ZRV", "the member's own\r\n");
      fs::rename("NEW.ZRV", "ROBOT.ZRV");
    }
    ASSERT_EQ(::chown("ROBOT.ZRV", c.ownerAtSave, c.ownerAtSave), 0);
    ::chmod("ROBOT.ZRV", 0666);
    if (c.secondName) fs::create_hard_link("ROBOT.ZRV", "COPY.ZRV");
    const std::string before = folder.read("ROBOT.ZRV");
    const ino_t inode = inodeOf("ROBOT.ZRV");
    const std::vector<std::string> names = folderNames();
    const std::string_view meaning = meaningOf([&] {
      NumberFileWriter writer = NumberFileWriter::open("ROBOT.ZRV", noVersionsKept(), FolderSync::now(), read);
      writer.writeLine({1, 2});
      writer.close();
    });
    EXPECT_EQ(folderNames(), names);
    EXPECT_EQ(statOf("ROBOT.ZRV").st_uid, c.ownerAtSave);
    if (c.saved) {
      EXPECT_EQ(meaning, "");
      EXPECT_EQ(folder.read("ROBOT.ZRV"), "1,2\r\n");
      if (c.secondName) {
        EXPECT_EQ(inodeOf("ROBOT.ZRV"), inode);
      }
    } else {
      EXPECT_EQ(meaning, ReplacedSinceStartMeaning);
      EXPECT_EQ(folder.read("ROBOT.ZRV"), before);
      EXPECT_EQ(state.journalCount(), 0u);
    }
  }
}

// The rewrite in place opens the file it looked at: another user's file renamed into its
// place in between is not written into, though no earlier read is known (SAVE, EXPORT).
int plantBeforeTheRewriteOpens(const char* path, int flags, mode_t mode) {
  if ((flags & O_CREAT) == 0 && (flags & O_ACCMODE) == O_RDWR &&
      std::string_view(path) == "ROBOT.ZRV") {
    EXPECT_EQ(::rename("PLANTED.ZRV", "ROBOT.ZRV"), 0);
  }
  return systemFileCalls().open(path, flags, mode);
}

TEST(ReadBefore, AnotherUsersFilePutInPlaceAsTheRewriteOpensIsNotWrittenInto) {
  if (::geteuid() != 0) GTEST_SKIP() << "a file of another user needs root";
  TempFolder folder;
  const StateFolder state;
  folder.write("ROBOT.ZRV", "7\r\n");
  fs::create_hard_link("ROBOT.ZRV", "COPY.ZRV");
  folder.write("PLANTED.ZRV", "the member's own\r\n");
  ASSERT_EQ(::chown("PLANTED.ZRV", Member, Member), 0);
  ::chmod("PLANTED.ZRV", 0666);
  FileSystemCallsOverride seam;
  seam.calls().open = plantBeforeTheRewriteOpens;
  EXPECT_EQ(meaningOf([] { writeTwoLines("ROBOT.ZRV"); }), ReplacedWhileSavedMeaning);
  EXPECT_EQ(folder.read("ROBOT.ZRV"), "the member's own\r\n");
  EXPECT_EQ(folder.read("COPY.ZRV"), "7\r\n");
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"COPY.ZRV", "ROBOT.ZRV"}));
  EXPECT_EQ(state.journalCount(), 0u);
}

}  // namespace
