// The display form of numbers as the console prints them, without the trailing blank:
// " 17", "-5", " .7055475", " 1.677722E+07".
#pragma once

#include <string>

std::string numberText(int value);
std::string numberText(long long value);
std::string numberText(float value);
