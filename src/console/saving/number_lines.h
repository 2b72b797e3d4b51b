// The written form of one line of a data file of numbers: the values with a comma between
// each two, then CR LF. The writer and whoever needs a file's bytes before writing it (to
// tell whether it would change) share it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

void appendNumberLine(std::string& content, std::span<const std::int16_t> values);
