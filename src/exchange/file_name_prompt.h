// The file-name prompt of the four file commands: a short typed name of capital letters
// and digits, checked and given the extension of its file kind.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "workspace/file_names.h"

class Console;

// The header line of the load, save and import prompts (three blanks before the
// parenthesis) and of the export prompt (four blanks).
inline constexpr std::string_view FileNameHeader = "ENTER NAME OF THE FILE:   (ENTER=CANCEL)";
inline constexpr std::string_view ExportFileNameHeader =
    "ENTER NAME OF THE FILE:    (ENTER=CANCEL)";

inline constexpr std::string_view RobotProgramExtension = RobotRecordEnding;
inline constexpr std::string_view BareProgramExtension = BareProgramEnding;

// Prints the header line, asks for a name and returns it in capitals with the extension
// appended. Returns nothing when the user presses Enter alone (silently) or types a name
// that is too long or holds refused characters (a beep, the message and a key wait).
std::optional<std::string> askFileName(Console& console, std::string_view headerLine,
                                       std::string_view extension);
