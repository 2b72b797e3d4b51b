/*
 * Judges from stat data whether a file, link or folder is the running user's own, and words the
 * lines that tell what was left alone. The distrust checks return a reason, and an empty string
 * means no objection; the stricter ones call the simpler ones first, so the first reason met is
 * the one told. The line functions then wrap a reason as "ignored NAME: WHY" and later split it
 * off again to group lines, so both sides must keep that form.
 */
#include "console/files/own_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "console/files/file_system_calls.h"
#include "console/text/escaped_text.h"

namespace {

std::string distrustOfOwner(const struct stat& info) {
  if (info.st_uid != ::geteuid()) return "it belongs to user " + std::to_string(info.st_uid);
  return {};
}

}  // namespace

std::string distrustOfFile(const struct stat& info) {
  // Asked before the plain-file test, which a link would fail too, with a vaguer reason. Only info
  // from lstat can show a link; stat and fstat describe its target.
  if (S_ISLNK(info.st_mode)) return "it is a symbolic link";
  if (!S_ISREG(info.st_mode)) return "it is no plain file";
  return distrustOfOwner(info);
}

namespace {

std::string distrustOfWriters(const struct stat& info) {
  if ((info.st_mode & S_IWOTH) != 0) return "others may write it";
  if ((info.st_mode & S_IWGRP) != 0) return "its group may write it";
  return {};
}

}  // namespace

std::string distrustOfFolder(const struct stat& info) {
  if (S_ISLNK(info.st_mode)) return "it is a symbolic link";
  if (!S_ISDIR(info.st_mode)) return "it is no folder";
  if (const std::string owner = distrustOfOwner(info); !owner.empty()) return owner;
  // What others may put into it would be taken for the user's own.
  return distrustOfWriters(info);
}

std::string distrustOfFileToApply(const struct stat& info) {
  if (const std::string file = distrustOfFile(info); !file.empty()) return file;
  return distrustOfWriters(info);
}

bool mayFollowLink(uid_t linkOwner, const struct stat* target) {
  if (linkOwner == ::geteuid()) return true;
  return target != nullptr && target->st_uid == linkOwner;
}

bool mayWriteIntoFile(const struct stat& info, const FileAndOwner& expected) {
  return info.st_uid == ::geteuid() || fileAndOwnerOf(info) == expected;
}

bool othersMayWriteFolder(const struct stat& info) {
  return info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

std::string distrustOfPartsBelow(const std::string& base, const std::string& path) {
  // The added slash keeps "/a/bc" from counting as below "/a/b".
  if (!path.starts_with(base + "/")) return {};
  // Grows the path part by part without checking base itself: for base "/s" and path "/s/a/b" it
  // looks at "/s/a", then at "/s/a/b".
  for (std::size_t slash = path.find('/', base.size() + 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    struct stat info;
    // A part not there yet is made by the program, for the user alone.
    if (fileSystemCalls().lstat(part.c_str(), &info) != 0) return {};
    if (const std::string why = distrustOfFolder(info); !why.empty()) {
      return part == path ? why : "its folder " + escapeControls(part) + ": " + why;
    }
    // Must leave here after the whole path: npos + 1 wraps to 0, and the search would start over
    // from the front.
    if (slash == std::string::npos) return {};
  }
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
  if (lines.empty() || lines.back() != line) lines.push_back(std::move(line));
}

namespace {

constexpr std::string_view IgnoredStart = "ignored ";

// The reason of an "ignored NAME: WHY" line; empty for a line of another kind.
std::string_view reasonOf(std::string_view line) {
  if (!line.starts_with(IgnoredStart)) return {};
  // The last ": " counts, so one inside the name does no harm. Of "ignored X: its folder Y: it is
  // no folder" only "it is no folder" is the reason.
  const std::size_t colon = line.rfind(": ");
  return colon == std::string_view::npos ? std::string_view() : line.substr(colon + 2);
}

}  // namespace

std::vector<std::string> linesToTell(const std::vector<std::string>& lines) {
  // The views in these containers point into the strings of lines, which must stay unchanged until
  // the return.
  std::unordered_set<std::string_view> seen;
  std::vector<std::string_view> once;
  std::unordered_map<std::string_view, std::size_t> byReason;
  for (const std::string& line : lines) {
    if (!seen.insert(line).second) continue;
    once.push_back(line);
    if (const std::string_view why = reasonOf(line); !why.empty()) ++byReason[why];
  }
  std::vector<std::string> told;
  std::unordered_map<std::string_view, std::size_t> shown;
  for (const std::string_view line : once) {
    const std::string_view why = reasonOf(line);
    const std::size_t count = why.empty() ? 0 : byReason[why];
    // Three lines of one reason are told in full; five become the first and "ignored 4 more for
    // the same reason".
    if (count <= FloodLines) {
      told.emplace_back(line);
      continue;
    }
    // A flood: its first line, then the count of the rest where the first stood.
    if (shown[why]++ > 0) continue;
    told.emplace_back(line);
    told.push_back(std::string(IgnoredStart) + std::to_string(count - 1) +
                   " more for the same reason: " + std::string(why));
  }
  return told;
}
