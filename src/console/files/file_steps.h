// The small steps the file modules share: an operating-system failure raised as the
// program's error, a folder opened or its entries flushed to disk, whether a process still
// runs, a file read whole. For the files, journal and saving rooms alone.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "console/text/error_code.h"

// Raises the error code of the errno value, mapped as for the access, naming the file.
[[noreturn]] void raiseFromErrno(int errnoValue, FileAccess access, const std::string& name = {});

// The folder, open (without blocking) for opening, removing and renaming names relative to
// it; -1 with errno set when it cannot be opened.
[[nodiscard]] int openFolder(const std::string& folder);

// Makes the new, renamed or removed entries of the folder last on disk; the errno of a
// failure, or 0. A folder that cannot be opened, or a file system that cannot flush a
// folder at all (EINVAL, ENOTSUP), is no failure.
[[nodiscard]] int syncFolder(const std::string& folder);

// Whether the process of that number still runs; one of another user's counts too. False
// for 0 or a negative number, which name no process.
bool processRuns(long pid);

// Reads the rest of the open file into content, or no more than limit bytes in all; the
// errno of a failure, or 0.
[[nodiscard]] int readAllFrom(int fd, std::string& content, std::size_t limit = std::string::npos);

// Reads the file at path whole into content, opened without blocking (a pipe put in its
// place must not hold the program); the errno of a failure, or 0.
[[nodiscard]] int readWholeFile(const std::string& path, std::string& content);

// Writes all length bytes at offset; the errno of the failure (ENOSPC for a write that takes
// nothing), or 0.
[[nodiscard]] int writeAt(int fd, const char* data, std::size_t length, off_t offset);

// Cuts or grows the file to size; a file of that size already is left alone (FAT through
// FUSE refuses that truncate). The errno of a failure, or 0.
[[nodiscard]] int resizeFile(int fd, std::size_t size);
