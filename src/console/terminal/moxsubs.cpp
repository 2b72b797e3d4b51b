// The two shared input routines: a typed line in capitals for the file-name prompt, and one
// digit key for the composer's menus.
#include "console/terminal/moxsubs.h"

#include "console/terminal/console.h"
#include "console/text/ascii_case.h"

std::u32string askUpperLine(Console& console, std::string_view prompt) {
  console.printText(prompt, Then::Stay);
  return inAsciiCapitals(console.inputLine());
}

int readDigitKey(Console& console) {
  const KeyText key = console.waitKey();
  if (!key.empty() && key[0] >= U'0' && key[0] <= U'9') return static_cast<int>(key[0] - U'0');
  return 0;
}
