// Which of the two ways a save takes: a replace by rename, or a rewrite in place where a
// rename could not keep the file as it is.
#include "console/saving/write_way.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "support/file_system_calls_override.h"
#include "support/folder_facts.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The choice between the two ways, from the file and its folder alone.
TEST(WriteWayChoice, InPlaceOnlyWhereARenameCouldNotKeepTheFile) {
  TempFolder folder;
  folder.write("PLAIN.DAT", "1\r\n");
  folder.write("LINKED.DAT", "1\r\n");
  fs::create_hard_link("LINKED.DAT", "SECOND.DAT");
  EXPECT_EQ(chooseWriteWay("PLAIN.DAT", statOf("PLAIN.DAT")), WriteWay::Replace);
  EXPECT_EQ(chooseWriteWay("LINKED.DAT", statOf("LINKED.DAT")), WriteWay::InPlace);
  FileSystemCallsOverride seam;
  seam.calls().mayWrite = [](const char* path) {
    if (std::string(path) == ".") {
      errno = EACCES;
      return -1;
    }
    return 0;
  };
  EXPECT_EQ(chooseWriteWay("PLAIN.DAT", statOf("PLAIN.DAT")), WriteWay::InPlace);
  EXPECT_EQ(findWriteRefusal("PLAIN.DAT"), std::nullopt) << "the journal goes to the state folder";
  EXPECT_EQ(findWriteRefusal("NEW.DAT")->code(), 70);
}

}  // namespace
