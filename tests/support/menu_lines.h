// The main menu as the user must see it, rows 1 to 14, for the headless and the
// end-to-end tests alike.
#pragma once

#include <array>

inline constexpr std::array<const char*, 14> MenuLines = {
    "Zarv program editor menu:",
    "  1-Restore default program to a robot",
    "  2-LOAD robot program",
    "  3-SAVE robot program",
    "  4-EDIT a program",
    "  5-Edit robot hardware",
    "  6-IMPORT a MOX program",
    "  7-Save as a MOX program",
    "  8-List ZRV's on disk",
    "  9-List MOX's on disk",
    " 10-Randomize a program",
    " 11-List all disk files",
    " 12-View program",
    " 13-QUIT back to main menu",
};
