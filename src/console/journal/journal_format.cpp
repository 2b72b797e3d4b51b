// A journal file holds a header, the new content and a checksum (format 2):
//   "zozizavi journal 2" LF, the writer's process number LF, device and inode LF,
//   the length of the file's folder LF, the folder LF (empty beside the file),
//   the length of the file's name LF, the name LF, the content's length LF, the content LF,
//   "sum " and the CRC-32 of every byte before it in eight hex digits LF, "end" LF.
// Format 1, of version 1.0.0: "zozizavi journal" LF, the process LF, device and inode LF,
// the length of the file's absolute path LF, the path LF, the content's length LF, the
// content, LF "end" LF.
// A journal is whole only with its end line; one without it was never flushed whole, so
// its file was not touched yet.
#include "console/journal/journal_format.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "console/files/file_paths.h"
#include "console/files/file_steps.h"

namespace {

constexpr std::string_view MagicOne = "zozizavi journal\n";
constexpr std::string_view MagicTwo = "zozizavi journal 2\n";
constexpr std::string_view EndOne = "\nend\n";
constexpr std::string_view EndTwo = "end\n";
constexpr std::string_view SumLabel = "sum ";

bool allDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The next line of text from position, without its line end; nothing at the end.
std::optional<std::string_view> takeLine(std::string_view text, std::size_t& position) {
  const std::size_t end = text.find('\n', position);
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view line = text.substr(position, end - position);
  position = end + 1;
  return line;
}

std::optional<std::size_t> numberOf(std::string_view text) {
  if (text.size() > 18 || !allDigits(text)) return std::nullopt;
  std::size_t value = 0;
  for (const char c : text) value = value * 10 + static_cast<std::size_t>(c - '0');
  return value;
}

// A length line and the bytes it counts, then a line end; nothing when they are not there.
std::optional<std::string_view> takeCounted(std::string_view text, std::size_t& position) {
  const auto length = takeLine(text, position);
  if (!length || !numberOf(*length)) return std::nullopt;
  const std::size_t size = *numberOf(*length);
  if (position + size + 1 > text.size() || text[position + size] != '\n') return std::nullopt;
  const std::string_view counted = text.substr(position, size);
  position += size + 1;
  return counted;
}

std::optional<FileIdentity> identityFrom(std::string_view line) {
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  FileIdentity identity{std::string(line.substr(0, blank)), std::string(line.substr(blank + 1))};
  if (!allDigits(identity.device) || !allDigits(identity.inode)) return std::nullopt;
  return identity;
}

std::string sumLine(std::string_view covered) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%08x", checksumOf(covered));
  return std::string(SumLabel) + digits + "\n";
}

Journal parseFormatOne(std::string_view text) {
  Journal journal;
  journal.format = 1;
  std::size_t position = MagicOne.size();
  const auto writer = takeLine(text, position);
  if (!writer) return journal;  // cut short before its header was whole: of a dead writer
  journal.writer = static_cast<long>(numberOf(*writer).value_or(0));
  const auto identity = takeLine(text, position);
  if (!identity) return journal;
  const auto path = takeCounted(text, position);
  const auto parsedIdentity = identityFrom(*identity);
  if (!path || !parsedIdentity) return journal;
  const auto contentLength = takeLine(text, position);
  if (!contentLength || !numberOf(*contentLength)) return journal;
  const std::size_t size = *numberOf(*contentLength);
  if (position + size + EndOne.size() != text.size() || text.substr(position + size) != EndOne) {
    return journal;
  }
  journal.identity = *parsedIdentity;
  journal.folder = folderOf(std::string(*path));
  journal.name = baseNameOf(std::string(*path));
  journal.content = text.substr(position, size);
  // The path was absolute; one that is not came from no writer of the program's.
  journal.damaged = !path->starts_with('/');
  journal.whole = true;
  return journal;
}

Journal parseFormatTwo(std::string_view text) {
  Journal journal;
  journal.format = 2;
  std::size_t position = MagicTwo.size();
  const auto writer = takeLine(text, position);
  if (!writer) return journal;
  journal.writer = static_cast<long>(numberOf(*writer).value_or(0));
  // Whole in length only with its end line; whatever is amiss before that is damage.
  if (!text.ends_with(std::string("\n") + std::string(EndTwo))) return journal;
  journal.whole = true;
  journal.damaged = true;
  const auto identity = takeLine(text, position);
  const auto parsedIdentity = identity ? identityFrom(*identity) : std::nullopt;
  const auto folder = takeCounted(text, position);
  const auto name = folder ? takeCounted(text, position) : std::nullopt;
  const auto content = name ? takeCounted(text, position) : std::nullopt;
  if (!parsedIdentity || !content) return journal;
  const std::string_view covered = text.substr(0, position);
  if (text.substr(position) != sumLine(covered) + std::string(EndTwo)) return journal;
  journal.identity = *parsedIdentity;
  journal.folder = *folder;
  journal.name = *name;
  journal.content = *content;
  journal.damaged = false;
  return journal;
}

}  // namespace

std::string journalNameOf(dev_t device, ino_t inode) {
  return std::string(JournalPrefix) + std::to_string(device) + "." + std::to_string(inode);
}

std::optional<FileIdentity> identityInJournalName(std::string_view name) {
  if (!name.starts_with(JournalPrefix)) return std::nullopt;
  name.remove_prefix(JournalPrefix.size());
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  FileIdentity identity{std::string(name.substr(0, dot)), std::string(name.substr(dot + 1))};
  if (!allDigits(identity.device) || !allDigits(identity.inode)) return std::nullopt;
  return identity;
}

FileIdentity identityOf(const struct stat& info) {
  return {std::to_string(info.st_dev), std::to_string(info.st_ino)};
}

std::string journalText(long writer, const struct stat& info, const std::string& folder,
                        const std::string& name, std::string_view content) {
  std::string text(MagicTwo);
  text += std::to_string(writer) + "\n";
  text += std::to_string(info.st_dev) + " " + std::to_string(info.st_ino) + "\n";
  text += std::to_string(folder.size()) + "\n" + folder + "\n";
  text += std::to_string(name.size()) + "\n" + name + "\n";
  text += std::to_string(content.size()) + "\n";
  text += content;
  text += "\n";
  text += sumLine(text);
  text += EndTwo;
  return text;
}

std::optional<Journal> parseJournal(std::string_view text) {
  if (text.starts_with(MagicTwo)) return parseFormatTwo(text);
  if (text.starts_with(MagicOne)) return parseFormatOne(text);
  // Killed before even the first line was out: the writer's journal all the same.
  if (MagicTwo.starts_with(text)) return Journal{};
  return std::nullopt;
}

std::uint32_t checksumOf(std::string_view bytes) {
  static constexpr std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t value = n;
      for (int bit = 0; bit < 8; ++bit) {
        value = (value & 1u) ? 0xEDB88320u ^ (value >> 1) : value >> 1;
      }
      entries[n] = value;
    }
    return entries;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc = table[(crc ^ static_cast<unsigned char>(c)) & 0xFFu] ^ (crc >> 8);
  }
  return ~crc;
}

bool journalWriterRuns(long writer) { return writer != ::getpid() && processRuns(writer); }

std::string journalStateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/zozizavi";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return {};
  return std::string(home) + "/.local/state/zozizavi";
}

std::string distrustOf(const struct stat& info) {
  if (S_ISLNK(info.st_mode)) return "it is a link";
  if (!S_ISREG(info.st_mode)) return "it is no plain file";
  if (info.st_uid != ::geteuid()) return "it belongs to user " + std::to_string(info.st_uid);
  if ((info.st_mode & 022) != 0) return "others may write it";
  return {};
}

