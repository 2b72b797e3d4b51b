/*
 * Plays a queue of scripted keys back to the program, with an empty key standing for a pause. The
 * scripting calls append to the queue and return the terminal so that they chain; readKey consumes
 * it from the front. The key panel is kept as last given, for tests to query.
 */
#include "scripted_terminal.h"

#include <sstream>

#include "console/terminal/text_screen.h"

ScriptedTerminal& ScriptedTerminal::type(std::string_view text) {
  // Without the cast, a byte above 127 would turn negative where char is signed and become a huge
  // code.
  for (const char c : text) keys_.push_back(KeyText(1, static_cast<unsigned char>(c)));
  return *this;
}

ScriptedTerminal& ScriptedTerminal::type(std::u32string_view text) {
  for (const char32_t c : text) keys_.push_back(KeyText(1, c));
  return *this;
}

ScriptedTerminal& ScriptedTerminal::press(KeyText key) {
  keys_.push_back(std::move(key));
  return *this;
}

ScriptedTerminal& ScriptedTerminal::pressExtended(char32_t scanCode) {
  return press(extendedKey(scanCode));
}

ScriptedTerminal& ScriptedTerminal::later() {
  keys_.push_back(KeyText());
  return *this;
}

KeyText ScriptedTerminal::readKey(int timeoutMs) {
  if (timeoutMs < 0) {
    while (!keys_.empty() && keys_.front().empty()) keys_.pop_front();
  }
  // One mark answers one timed wait: two marks before a key make readKey(50) return empty twice,
  // logging 50 each time, before the key comes.
  if (!keys_.empty() && keys_.front().empty()) {
    keys_.pop_front();
    timedWaits.push_back(timeoutMs);
    return {};
  }
  if (keys_.empty()) {
    if (timeoutMs < 0) throw ScriptExhausted();
    timedWaits.push_back(timeoutMs);
    return {};
  }
  KeyText key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void ScriptedTerminal::showKeyPanel(const std::vector<KeyPanel>& sections) { keyPanel = sections; }

std::vector<std::string> ScriptedTerminal::keyPanelHeadings() const {
  std::vector<std::string> headings;
  for (const KeyPanel& section : keyPanel) headings.push_back(section.heading);
  return headings;
}

std::vector<std::string> ScriptedTerminal::keyPanelKeyNames(std::string_view heading) const {
  std::vector<std::string> names;
  for (const KeyPanel& section : keyPanel) {
    if (section.heading != heading) continue;
    for (const KeyPanelLine& line : section.lines) {
      std::istringstream words(line.keys);
      for (std::string word; words >> word;) names.push_back(word);
    }
  }
  return names;
}

std::string trimmedRow(const TextScreen& screen, int row) {
  std::string text = screen.rowText(row);
  const auto last = text.find_last_not_of(' ');
  // "AB  " has last = 1 and is cut from 2; a blank row gives npos and is emptied.
  text.erase(last == std::string::npos ? 0 : last + 1);
  return text;
}
