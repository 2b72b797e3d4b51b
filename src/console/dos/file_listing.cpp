// The listing of the current folder (menu choice 11): the folder's path, the entries four
// to a row in the PC's 18-column form, and the bytes free.
#include "console/dos/file_listing.h"

#include <string>

#include "console/files/folder_entries.h"
#include "console/terminal/console.h"
#include "console/text/error_code.h"

namespace {

constexpr std::size_t BaseWidth = 8;
constexpr std::size_t ExtensionWidth = 4;  // the "." and three characters
constexpr int EntryWidth = 18;

// The name before its first "." in 8 columns, the rest from that "." on in 4, then "<DIR> "
// or six blanks. Linux names are often longer than the PC's 8.3: a part that does not fit
// is cut and its last column shows "~", so every entry keeps its 18 columns and the rows
// of four stay aligned ("robotprogram.zrv" shows as "robotpr~.zrv").
std::u32string listingEntry(const FolderEntry& entry) {
  const std::size_t dot = entry.name.find(U'.');
  const std::u32string_view name = entry.name;
  std::u32string text = cutToWidth(name.substr(0, dot), BaseWidth);
  text.resize(BaseWidth, U' ');
  std::u32string extension =
      dot == std::u32string::npos ? std::u32string() : cutToWidth(name.substr(dot), ExtensionWidth);
  extension.resize(ExtensionWidth, U' ');
  text += extension;
  text += entry.isDirectory ? U"<DIR> " : U"      ";
  return text;
}

}  // namespace

void listFiles(Console& console) {
  const std::vector<FolderEntry> entries = readFolderEntries();
  if (entries.empty()) throw ErrorCode(error::FileNotFound);
  console.printCharacters(currentFolderPath());
  console.screen().lineEnd();
  for (const FolderEntry& entry : entries) {
    console.printCharacters(listingEntry(entry));
    if (console.cursorColumn() - 1 + EntryWidth >= TextScreen::Columns) console.screen().lineEnd();
  }
  // After a full last row this leaves an empty row, as the PC's listing does.
  console.screen().lineEnd();
  console.printNumber(bytesFreeForUser(), Then::Stay);
  console.printText("Bytes free", Then::NewLine);
}
