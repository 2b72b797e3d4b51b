// Format 3 is format 2 with the old bytes recorded after the content's LF: "zozizavi
// journal 3" LF first, and after the content's LF the old file's length LF, the length of
// the old bytes the content covers LF, those bytes LF, "tail " and the CRC-32 of the old bytes
// beyond the content's length (the first TailSumLimit of them) in eight hex digits LF; then
// the sum and end lines.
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
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "console/files/file_paths.h"
#include "console/files/file_steps.h"
#include "console/files/file_system_calls.h"
#include "console/text/digits.h"

namespace {

constexpr std::string_view MagicOne = "zozizavi journal\n";
constexpr std::string_view MagicTwo = "zozizavi journal 2\n";
constexpr std::string_view MagicThree = "zozizavi journal 3\n";
constexpr std::string_view TailLabel = "tail ";
constexpr std::string_view EndOne = "\nend\n";
constexpr std::string_view EndTwo = "end\n";
constexpr std::string_view SumLabel = "sum ";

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

std::string hexOf(std::uint32_t value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%08x", value);
  return digits;
}

std::string sumLine(std::string_view covered) {
  return std::string(SumLabel) + hexOf(checksumOf(covered)) + "\n";
}

// The old bytes of a format 3 journal from position; nothing when they are not there whole.
std::optional<OldBytes> takeOldBytes(std::string_view text, std::size_t& position) {
  const auto size = takeLine(text, position);
  const auto covered = size && numberOf(*size) ? takeCounted(text, position) : std::nullopt;
  const auto tail = covered ? takeLine(text, position) : std::nullopt;
  if (!tail || !tail->starts_with(TailLabel) || tail->size() != TailLabel.size() + 8) {
    return std::nullopt;
  }
  const std::string digits(tail->substr(TailLabel.size()));
  if (digits.find_first_not_of("0123456789abcdef") != std::string::npos) return std::nullopt;
  return OldBytes{*numberOf(*size), std::string(*covered),
                  static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16))};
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

Journal parseFormatTwo(std::string_view text, int format) {
  Journal journal;
  journal.format = format;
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
  if (format == 3) {
    journal.old = takeOldBytes(text, position);
    if (!journal.old) return journal;
  }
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
                        const std::string& name, std::string_view content,
                        const OldBytes* old) {
  std::string text(old != nullptr ? MagicThree : MagicTwo);
  text += std::to_string(writer) + "\n";
  text += std::to_string(info.st_dev) + " " + std::to_string(info.st_ino) + "\n";
  text += std::to_string(folder.size()) + "\n" + folder + "\n";
  text += std::to_string(name.size()) + "\n" + name + "\n";
  text += std::to_string(content.size()) + "\n";
  text += content;
  text += "\n";
  if (old != nullptr) {
    text += std::to_string(old->size) + "\n";
    text += std::to_string(old->covered.size()) + "\n" + old->covered + "\n";
    text += std::string(TailLabel) + hexOf(old->tailSum) + "\n";
  }
  text += sumLine(text);
  text += EndTwo;
  return text;
}

std::optional<Journal> parseJournal(std::string_view text) {
  if (text.starts_with(MagicThree)) return parseFormatTwo(text, 3);
  if (text.starts_with(MagicTwo)) return parseFormatTwo(text, 2);
  if (text.starts_with(MagicOne)) return parseFormatOne(text);
  // Killed before even the first line was out: the writer's journal all the same.
  if (MagicTwo.starts_with(text) || MagicThree.starts_with(text)) return Journal{};
  return std::nullopt;
}

std::uint32_t checksumOf(std::string_view bytes, std::uint32_t before) {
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
  std::uint32_t crc = ~before;
  for (const char c : bytes) {
    crc = table[(crc ^ static_cast<unsigned char>(c)) & 0xFFu] ^ (crc >> 8);
  }
  return ~crc;
}

int checksumFrom(int fd, std::size_t offset, std::uint32_t& sum) {
  char buffer[8192];
  sum = 0;
  for (std::size_t left = TailSumLimit; left > 0;) {
    const ssize_t count = fileSystemCalls().pread(fd, buffer, std::min(sizeof buffer, left),
                                                  static_cast<off_t>(offset));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return errno;
    if (count == 0) return 0;
    sum = checksumOf(std::string_view(buffer, static_cast<std::size_t>(count)), sum);
    offset += static_cast<std::size_t>(count);
    left -= static_cast<std::size_t>(count);
  }
  return 0;
}

SaveState saveStateOf(const Journal& journal, std::string_view head, std::size_t length,
                      std::uint32_t tailSum) {
  const std::string_view content = journal.content;
  const OldBytes& old = *journal.old;
  if (length == content.size() && head == content) return SaveState::Done;
  // The rewrite makes the file longer only up to the new length, and shorter only to it.
  const std::size_t longest = std::max(old.size, content.size());
  if (length != content.size() && (length < old.size || length > longest)) {
    return SaveState::SavedSince;
  }
  if (head.size() != std::min(length, content.size())) return SaveState::SavedSince;
  // Byte by byte the new one, or where the old file reached, the old one.
  bool untouched = length == old.size;
  for (std::size_t at = 0; at < head.size(); ++at) {
    const bool isOld = at < old.covered.size() && head[at] == old.covered[at];
    if (!isOld && head[at] != content[at]) return SaveState::SavedSince;
    untouched = untouched && isOld;
  }
  // Beyond the new length only the old bytes stand, until the file is cut to it.
  if (length > content.size()) {
    if (tailSum != old.tailSum) return SaveState::SavedSince;
  } else {
    untouched = untouched && old.size <= content.size();
  }
  return untouched ? SaveState::Untouched : SaveState::HalfDone;
}

bool journalWriterRuns(long writer) { return writer != ::getpid() && processRuns(writer); }
