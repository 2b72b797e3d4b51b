// An item of a data file as the tools quote it.
#include "tools/quoted_item.h"

#include "console/text/escaped_text.h"

std::string quotedItem(const LenientItem& item) {
  std::string quoted;
  for (const char c : item.text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  std::string text(1, '"');
  text += escapeControls(quoted);
  if (item.length > item.text.size()) text += "...";
  text += '"';
  return text;
}
