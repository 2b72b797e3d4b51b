#include "console/files/own_files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "console/text/escaped_text.h"

namespace {

std::string distrustOfOwner(const struct stat& info) {
  if (info.st_uid != ::geteuid()) return "it belongs to user " + std::to_string(info.st_uid);
  return {};
}

}  // namespace

std::string distrustOfFile(const struct stat& info) {
  if (S_ISLNK(info.st_mode)) return "it is a symbolic link";
  if (!S_ISREG(info.st_mode)) return "it is no plain file";
  return distrustOfOwner(info);
}

std::string distrustOfFolder(const struct stat& info) {
  if (S_ISLNK(info.st_mode)) return "it is a symbolic link";
  if (!S_ISDIR(info.st_mode)) return "it is no folder";
  if (const std::string owner = distrustOfOwner(info); !owner.empty()) return owner;
  // What others may put into it would be taken for the user's own.
  if ((info.st_mode & S_IWOTH) != 0) return "others may write it";
  if ((info.st_mode & S_IWGRP) != 0) return "its group may write it";
  return {};
}

bool mayFollowLink(uid_t linkOwner, const struct stat* target) {
  if (linkOwner == ::geteuid()) return true;
  return target != nullptr && target->st_uid == linkOwner;
}

bool othersMayWriteFolder(const struct stat& info) {
  return info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

std::string distrustOfOpenFailure(int errnoValue) {
  if (errnoValue == ELOOP) return "it is a symbolic link";
  if (errnoValue == ENOTDIR) return "it is no folder";
  return std::strerror(errnoValue);
}

std::string leftAloneLine(const std::string& name, const std::string& why) {
  return "ignored " + escapeControls(name) + ": " + why;
}

void noteOnce(std::vector<std::string>& lines, std::string line) {
  if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(std::move(line));
}
