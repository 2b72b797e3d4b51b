// The one rule by which every program shows a name or an item that came from outside
// (a file name found in a folder, a path, an item of a data file) on a terminal, on the
// screen or on standard output and error: nothing in it can move the cursor, change
// colours or retitle the window.
#pragma once

#include <string>
#include <string_view>

// The text with each control character (C0, DEL and C1), each format character (Unicode
// category Cf: bidi overrides, zero-width characters) and each byte that belongs to no
// UTF-8 character written as \xHH, upper-case hex digits, one escape per byte. Printable
// ASCII and printable characters beyond it stay as they are, so "Müller.ZRV" is shown as
// itself and "A\x1b[2JB" as the seven characters A\x1B[2JB.
std::string escapeControls(std::string_view text);
