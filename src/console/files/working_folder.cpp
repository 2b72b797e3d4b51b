// Entering the working folder and locking it. The lock is flock(2) on the folder opened
// for reading and on its max file; /proc/locks tells which process holds it.
#include "console/files/working_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "console/files/file_system_calls.h"

namespace {

// One line of /proc/locks: "1: FLOCK  ADVISORY  WRITE 4711 08:02:131090 0 EOF". A waiter
// has "->" after the number and holds nothing.
struct LockLine {
  pid_t pid = 0;
  unsigned major = 0;
  unsigned minor = 0;
  unsigned long inode = 0;
};

bool parseLockLine(const std::string& line, LockLine& parsed) {
  std::istringstream fields(line);
  std::string number, type, mode, access, pid, device;
  if (!(fields >> number >> type) || type != "FLOCK") return false;
  if (!(fields >> mode >> access >> pid >> device)) return false;
  char* end = nullptr;
  const long pidValue = std::strtol(pid.c_str(), &end, 10);
  if (*end != '\0' || pidValue <= 0) return false;
  parsed.pid = static_cast<pid_t>(pidValue);
  return std::sscanf(device.c_str(), "%x:%x:%lu", &parsed.major, &parsed.minor,
                     &parsed.inode) == 3;
}

// Whether the process has a file descriptor open on the file of this device and inode.
bool processHoldsFile(pid_t pid, const struct stat& file) {
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  const FileSystemCalls& calls = fileSystemCalls();
  DIR* fds = calls.opendir(folder.c_str());
  if (fds == nullptr) return false;
  bool found = false;
  while (const dirent* entry = calls.readdir(fds)) {
    struct stat info;
    if (entry->d_name[0] != '.' && calls.stat((folder + "/" + entry->d_name).c_str(), &info) == 0 &&
        info.st_dev == file.st_dev && info.st_ino == file.st_ino) {
      found = true;
      break;
    }
  }
  calls.closedir(fds);
  return found;
}

// The process whose flock is on the file. /proc/locks names the file by its file system's
// device, which is not always the device stat gives (btrfs subvolumes, some overlays): a
// lock on the same inode number elsewhere is taken when that process has the file open.
pid_t flockHolder(const struct stat& file) {
  std::ifstream locks("/proc/locks");
  std::vector<pid_t> sameInode;
  std::string line;
  while (std::getline(locks, line)) {
    LockLine lock;
    if (!parseLockLine(line, lock) || lock.inode != file.st_ino) continue;
    if (lock.major == ::major(file.st_dev) && lock.minor == ::minor(file.st_dev)) return lock.pid;
    sameInode.push_back(lock.pid);
  }
  for (const pid_t pid : sameInode) {
    if (processHoldsFile(pid, file)) return pid;
  }
  return 0;
}

}  // namespace

std::string enterFolder(const std::string& folder) {
  struct stat info;
  if (fileSystemCalls().stat(folder.c_str(), &info) != 0) {
    if (errno == ENOENT) return "no such folder: " + folder;
    return "cannot reach the folder " + folder + ": " + std::strerror(errno);
  }
  if (!S_ISDIR(info.st_mode)) return folder + " is not a folder";
  if (::chdir(folder.c_str()) != 0) {
    return "cannot enter the folder " + folder + ": " + std::strerror(errno);
  }
  return {};
}

std::string currentFolderAbsolute() {
  std::vector<char> path(4096);
  while (::getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) return {};
    path.resize(path.size() * 2);
  }
  return path.data();
}

namespace {

// What one try at one lock gave: Held (fd stays open), InUse (with the holder when it can
// be found) or Unsupported (nothing to lock, or the file system keeps no such locks).
struct LockTry {
  FolderLock::State state = FolderLock::State::Unsupported;
  int fd = -1;
  pid_t holder = 0;
};

LockTry lockOpened(int fd) {
  int result;
  do {
    result = fileSystemCalls().flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return {FolderLock::State::Held, fd, 0};
  const int failure = errno;
  pid_t holder = 0;
  struct stat info;
  if (failure == EWOULDBLOCK && fileSystemCalls().fstat(fd, &info) == 0) holder = flockHolder(info);
  static_cast<void>(OpenFile(fd).close());  // not locked: nothing to keep it open for
  // Network file systems may refuse a lock (ENOLCK, EBADF, EINVAL): that is no reason to
  // refuse the user the editor.
  return {failure == EWOULDBLOCK ? FolderLock::State::InUse : FolderLock::State::Unsupported, -1,
          holder};
}

// The max file, the one workspace file the editor never replaces, so its inode lasts.
// Only a plain file under its exact name, opened in the folder the editor works in without
// following a link: nothing here waits on a pipe, scans a folder or takes a lock on a file
// elsewhere that another user's link points to.
LockTry lockMaxFile(int folderFd, const std::string& maxFileName) {
  const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW;
  OpenFile file(folderFd >= 0 ? openAtRetrying(folderFd, maxFileName.c_str(), flags, 0)
                              : openRetrying(maxFileName.c_str(), flags, 0));
  if (file.get() < 0) return {};
  struct stat info;
  if (fileSystemCalls().fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  return lockOpened(file.release());
}

}  // namespace

// The folder is locked, and the max file beside it: a folder that may be entered but not
// read cannot be opened, and there the max file alone keeps a second editor out.
FolderLock FolderLock::lockCurrentFolder(const std::string& maxFileName) {
  LockTry folder;
  const int folderFd = openRetrying(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (folderFd >= 0) folder = lockOpened(folderFd);
  if (folder.state == State::InUse) return FolderLock(State::InUse, -1, -1, folder.holder);
  // Where the folder could not be opened or locked, the name is taken from the current
  // folder.
  const LockTry maxFile = lockMaxFile(folder.fd, maxFileName);
  if (maxFile.state == State::InUse) {
    static_cast<void>(OpenFile(folder.fd).close());  // the folder's lock goes with it
    return FolderLock(State::InUse, -1, -1, maxFile.holder);
  }
  const bool held = folder.state == State::Held || maxFile.state == State::Held;
  return FolderLock(held ? State::Held : State::Unsupported, folder.fd, maxFile.fd, 0);
}

std::string FolderLock::holderText() const {
  if (holder_ <= 0) return "another process";
  std::ifstream comm("/proc/" + std::to_string(holder_) + "/comm");
  std::string name;
  std::getline(comm, name);
  const std::string process = "process " + std::to_string(holder_);
  return name.empty() ? process : name + " (" + process + ")";
}
