// Whether a data file already holds given bytes, so that a save that would change nothing
// can leave the file (its time, its version history, a folder the user may only read)
// alone.
#pragma once

#include <string>
#include <string_view>

// True when the data file name (found in any letter case and through links, as the writer
// finds it) is a plain file whose bytes are exactly bytes. False for anything else: no
// such file, another size or content, a file that cannot be read, a folder that cannot be
// listed; the writer then meets whatever is wrong and says so.
bool fileHoldsBytes(const std::string& name, std::string_view bytes);
