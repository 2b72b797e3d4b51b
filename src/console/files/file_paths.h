// Paths of the data files: the folder and the last part of a path, and the file a name
// stands for once symbolic links are followed.
#pragma once

#include <string>

// "." for a name without a folder, "/" for a file of the root folder.
std::string folderOf(const std::string& path);
std::string baseNameOf(const std::string& path);

// The file a name stands for once symbolic links are followed (through the file-call
// seam), so that replacing a link replaces the file it points to. A link to nowhere gives
// the name it points to. Error 76 for a loop of links.
std::string followLinks(std::string path);

// The path from the root folder: a relative one is taken from the current folder.
std::string absolutePathOf(const std::string& path);
