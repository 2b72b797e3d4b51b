// The listing of the current folder (menu choice 11), drawn on the console.
#pragma once

#include "console/terminal/console.h"

// The current folder's path, its files and subfolders four to a row, and the bytes free.
// Error 53 when the folder cannot be listed.
void listFiles(Console& console);
