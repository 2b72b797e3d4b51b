// An item of a data file as the tools quote it in a message.
#pragma once

#include <string>

#include "console/files/number_file_reader.h"

// The item in quotes, as it may be shown on any terminal: its control characters escaped
// by the programs' one rule, and the quote and the backslash escaped too, so that where
// the item ends and what its bytes were stays clear; "..." inside the quotes when the
// item was longer than the reader kept of it.
std::string quotedItem(const LenientItem& item);
