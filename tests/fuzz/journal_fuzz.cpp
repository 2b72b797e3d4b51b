// Fuzzes the journal's reader with arbitrary bytes, as another user may plant them under a
// journal's name: it never reads past the text, and it takes for a journal to apply only one
// that ends in the checksum of all it holds. A mutated journal almost never keeps a right
// checksum, so each input is also read with its checksum put right (the reader's checks of
// the fields behind it are reached then), and a journal built from fields taken from the
// input must read back as those fields.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/journal/journal_format.h"

namespace {

// "sum XXXXXXXX" LF "end" LF: the checksum of every byte before it, and the end line.
constexpr std::size_t Tail = 17;

bool hasTail(std::string_view text) {
  return text.size() >= Tail && text.substr(text.size() - Tail, 4) == "sum " &&
         text.ends_with("\nend\n");
}

std::string sumText(std::string_view covered) {
  char sum[16];
  std::snprintf(sum, sizeof sum, "%08x", checksumOf(covered));
  return sum;
}

// A journal taken for one to apply lies within the text and ends in the checksum of all
// before its sum line.
void checkAccepted(std::string_view text) {
  const std::optional<Journal> journal = parseJournal(text);
  if (!journal || !journal->whole || journal->damaged || journal->format < 2) return;
  if (journal->content.size() > text.size() || journal->name.size() > text.size()) __builtin_trap();
  if (text.find(journal->content) == std::string_view::npos) __builtin_trap();
  if (journal->format == 3 && !journal->old) __builtin_trap();
  if (!hasTail(text)) __builtin_trap();
  if (text.substr(text.size() - Tail + 4, 8) != sumText(text.substr(0, text.size() - Tail))) {
    __builtin_trap();
  }
}

// The text with its sum line holding the checksum of all before it, where it has one.
std::string withChecksumRepaired(std::string text) {
  if (!hasTail(text)) return text;
  const std::size_t sumAt = text.size() - Tail + 4;
  text.replace(sumAt, 8, sumText(std::string_view(text).substr(0, text.size() - Tail)));
  return text;
}

// Reads the input as fields, one after another; empty once it has run out.
struct Fields {
  std::string_view rest;
  std::uint64_t number() {
    std::uint64_t value = 0;
    for (int i = 0; i < 8 && !rest.empty(); ++i) {
      value = value << 8 | static_cast<unsigned char>(rest.front());
      rest.remove_prefix(1);
    }
    return value;
  }
  std::string text() {
    const std::size_t length = rest.empty() ? 0 : static_cast<unsigned char>(rest.front()) % 64;
    if (!rest.empty()) rest.remove_prefix(1);
    const std::string taken(rest.substr(0, length));
    rest.remove_prefix(std::min(length, rest.size()));
    return taken;
  }
};

// A journal written from fields reads back as exactly those fields, in both formats.
void checkRoundTrip(std::string_view input) {
  Fields fields{input};
  const long writer = static_cast<long>(fields.number() % 4194304);
  struct stat info {};
  info.st_dev = static_cast<dev_t>(fields.number());
  info.st_ino = static_cast<ino_t>(fields.number());
  const std::string folder = fields.text();
  const std::string name = fields.text();
  const std::string content = fields.text();
  const bool withOld = (fields.number() & 1) != 0;
  OldBytes old;
  old.size = static_cast<std::size_t>(fields.number() % (1 << 20));
  old.covered = fields.text();
  old.tailSum = static_cast<std::uint32_t>(fields.number());
  const std::string text =
      journalText(writer, info, folder, name, content, withOld ? &old : nullptr);
  const std::optional<Journal> journal = parseJournal(text);
  if (!journal || !journal->whole || journal->damaged) __builtin_trap();
  if (journal->format != (withOld ? 3 : 2) || journal->writer != writer) __builtin_trap();
  if (!(journal->identity == identityOf(info))) __builtin_trap();
  if (journal->folder != folder || journal->name != name || journal->content != content) {
    __builtin_trap();
  }
  if (withOld && (!journal->old || journal->old->size != old.size ||
                  journal->old->covered != old.covered || journal->old->tailSum != old.tailSum)) {
    __builtin_trap();
  }
  checkAccepted(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkAccepted(text);
  checkAccepted(withChecksumRepaired(std::string(text)));
  checkRoundTrip(text);
  return 0;
}
