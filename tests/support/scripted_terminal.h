// A terminal for headless tests: keys come from a script, bells and waits are counted.
// When the script runs out during a wait without limit it throws, so a test cannot hang.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/key_panel.h"
#include "console/terminal/terminal.h"

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the key script ran out") {}
};

class ScriptedTerminal : public Terminal {
 public:
  // Each character of text becomes one key ("12\r" is 1, 2, Enter).
  ScriptedTerminal& type(std::string_view text);
  ScriptedTerminal& type(std::u32string_view text);
  ScriptedTerminal& press(KeyText key);
  // Character 0 plus the scan code.
  ScriptedTerminal& pressExtended(char32_t scanCode);
  // The user waits here: a poll or timed wait finds no key, a wait without limit goes on
  // to the next key. Keys typed ahead of this mark count as typed before the program looks.
  ScriptedTerminal& later();

  void present(const TextScreen&) override { ++presents; }
  KeyText readKey(int timeoutMs) override;
  void bell() override { ++bells; }
  void showKeyPanel(const std::vector<KeyPanel>& sections) override;
  // The headings of the key panel's sections as last given, and the key names of the lines
  // (every word of their keys) of the section with that heading; empty when it is not shown.
  std::vector<std::string> keyPanelHeadings() const;
  std::vector<std::string> keyPanelKeyNames(std::string_view heading) const;

  std::size_t keysLeft() const { return keys_.size(); }

  int bells = 0;
  int presents = 0;
  // The timeouts of the timed waits that found no key, in milliseconds.
  std::vector<int> timedWaits;
  // The key panel's sections as the console last gave them.
  std::vector<KeyPanel> keyPanel;

 private:
  std::deque<KeyText> keys_;
};

// The text of one screen row with trailing blanks removed.
class TextScreen;
std::string trimmedRow(const TextScreen& screen, int row);
