// The names the program writes, as the workspace lists them, for the console's tests,
// which see nothing of the layers above.
#pragma once

#include <array>
#include <string_view>

#include "console/files/temporary_files.h"

inline constexpr std::array<std::string_view, 3> TestWrittenEndings{".DAT", ".ZRV", ".MOX"};
inline constexpr std::array<std::string_view, 1> TestWrittenWholeNames{"MOX.TXT"};
inline constexpr WrittenFileNames TestWrittenFiles{TestWrittenEndings, TestWrittenWholeNames};
