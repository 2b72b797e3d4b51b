// A window dragged to a new size sends a burst of size changes: the program draws its
// screen again once the burst is over, not once for every change.
#include <chrono>
#include <string>

#include "harness.h"
#include "process_probe.h"

namespace e2e {
namespace {

class ResizeBurst : public E2eTest {
 protected:
  // Changes the size, waits until the program has taken the signal, and gives it a
  // moment to draw: a program that redraws on every change does so now, one that waits
  // for the end of the burst gets the next change first, as in a drag.
  static void resizeAndLetThrough(EditorProcess& editor, int rows, int columns) {
    editor.resize(rows, columns);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (signalPending(editor.pid()) && std::chrono::steady_clock::now() < until) {
      editor.readOutput(std::chrono::milliseconds(0));
    }
    editor.readOutput(std::chrono::milliseconds(1));
  }

  // The bytes the program sends for the size changes and one typed digit, counted until
  // the digit shows at the prompt: a key typed after a resize is read after the redraw.
  static std::uint64_t bytesFor(EditorProcess& editor, int changes, const std::string& digit) {
    const std::uint64_t before = editor.outputBytes();
    for (int i = 1; i <= changes; ++i) {
      const bool last = i == changes;
      resizeAndLetThrough(editor, last ? 25 : 26 + i % 4, last ? 80 : 81 + i % 9);
    }
    editor.type(digit);
    EXPECT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE? " + digit));
    return editor.outputBytes() - before;
  }
};

TEST_F(ResizeBurst, FortySizeChangesCostAboutOneRedraw) {
  writeWorkspace(1);
  EditorProcess& editor = startEditor();
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  // Two changes (away and back) for the bytes of about one redraw, then the burst.
  const std::uint64_t one = bytesFor(editor, 2, "1");
  editor.press(Key::Backspace);
  ASSERT_TRUE(editor.waitForRow(ChoiceRow, "CHOICE?"));
  const std::uint64_t burst = bytesFor(editor, 40, "2");
  // A redraw for every change would cost forty. On a loaded machine this test can stall
  // longer than the program's quiet time between two changes, and the program then rightly
  // draws in between: a few redraws are no fault.
  EXPECT_LT(burst, 10 * one) << "one redraw: " << one << " bytes; the burst: " << burst;
  EXPECT_EQ(editor.row(1), "Zarv program editor menu:");
}

}  // namespace
}  // namespace e2e
