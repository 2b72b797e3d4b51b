/*
 * Reads the kept versions into memory, then groups them by file and gives each version a line of
 * difference. A version's bytes or its read error travel in its ShownVersion from the first step
 * to the second. The list must hold equal names side by side, because the grouping compares
 * neighbours only.
 */
#include "workspace/version_listing.h"

#include <optional>
#include <utility>

#include "console/files/file_name_lookup.h"
#include "console/files/own_files.h"
#include "console/text/ascii_case.h"
#include "console/text/error_code.h"
#include "workspace/bare_programs.h"
#include "workspace/robot_difference.h"
#include "workspace/robot_records.h"

std::vector<ShownVersion> versionsToShow(std::string_view name, std::vector<std::string>& leftAlone) {
  std::vector<ShownVersion> shown;
  for (FileVersion& version : listVersions(leftAlone, name)) {
    ShownVersion entry{std::move(version), {}, {}};
    try {
      std::string why;
      std::optional<VersionSizedBytes> bytes = readVersion(entry.version, LargestRecordBytes, why);
      if (!bytes) {
        // A version without bytes is dropped and only its reason kept, while one whose read throws
        // stays in the list with its error.
        noteOnce(leftAlone, why);
        continue;
      }
      entry.bytes = std::move(*bytes);
    } catch (const ErrorCode& failure) {
      entry.unreadable = "cannot be read (error " + std::to_string(failure.code()) + ", " +
                         std::string(errorMeaning(failure.code())) + ")";
    }
    shown.push_back(std::move(entry));
  }
  return shown;
}

std::vector<ListedFile> describeVersions(const std::vector<ShownVersion>& versions) {
  std::vector<ListedFile> files;
  std::size_t first = 0;
  while (first < versions.size()) {
    const std::string& firstName = versions[first].version.name;
    // Names A.ZRV, a.zrv, B.ZRV give end 2, then 3. The first name equals itself, so end always
    // passes first and the outer loop advances.
    std::size_t end = first;
    while (end < versions.size() && equalIgnoringCase(versions[end].version.name, firstName)) ++end;
    ListedFile file{currentFileName(firstName), {}};
    const bool bareProgram = isBareProgramFileName(file.name);
    const RobotFileRead current = readCurrentRobotFile(file.name, bareProgram);
    for (std::size_t i = first; i < end; ++i) {
      const ShownVersion& entry = versions[i];
      std::string difference =
          !entry.unreadable.empty()
              ? entry.unreadable
              : describeFileDifference(robotOfBytes(entry.version.path, entry.bytes, bareProgram),
                                       current, bareProgram);
      file.versions.push_back({entry.version.keptAt, std::move(difference)});
    }
    files.push_back(std::move(file));
    first = end;
  }
  return files;
}

std::string currentFileName(const std::string& name) {
  try {
    return resolveFileName(name);
  } catch (const ErrorCode&) {
    // A lookup error must not end the whole listing, so the given name stands in.
    return name;
  }
}
