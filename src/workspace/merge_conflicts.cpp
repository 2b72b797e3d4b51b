/*
 * Recognises a file left with git's conflict marks by one forward pass over its lines. The file
 * version reads a bounded number of bytes and hands them to the text version.
 */
#include "workspace/merge_conflicts.h"

#include <array>

#include "console/files/file_history.h"
#include "console/files/file_name_lookup.h"
#include "console/text/error_code.h"
#include "workspace/robot_records.h"

bool holdsMergeConflict(std::string_view text) {
  constexpr std::array<std::string_view, 3> Marks{"<<<<<<<", "=======", ">>>>>>>"};
  std::size_t next = 0;
  for (std::size_t at = 0; at < text.size() && next < Marks.size();) {
    const std::size_t end = text.find('\n', at);
    // A last line without a line break is taken to the end of the text.
    const std::string_view line = text.substr(at, end == std::string_view::npos ? end : end - at);
    // Only the next awaited mark counts, so a "=======" before any "<<<<<<<" is passed over.
    if (line.starts_with(Marks[next])) ++next;
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return next == Marks.size();
}

bool fileHoldsMergeConflict(const std::string& name) {
  try {
    // A file beyond the largest record is no robot the reader takes whole anyway.
    const VersionSizedBytes file = readVersionSizedBytes(resolveFileName(name), LargestRecordBytes);
    return file.bytes && holdsMergeConflict(*file.bytes);
  } catch (const ErrorCode&) {
    return false;
  }
}
