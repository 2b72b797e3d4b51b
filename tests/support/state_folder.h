// A fresh folder as the user's state folder ($XDG_STATE_HOME) for the object's life, so
// that a journal the writer puts there lands in the test's own folder, never the home.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

class StateFolder {
 public:
  StateFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "state-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
    if (const char* old = ::getenv("XDG_STATE_HOME")) previous_ = old;
    ::setenv("XDG_STATE_HOME", path_.c_str(), 1);
  }
  ~StateFolder() {
    if (previous_) {
      ::setenv("XDG_STATE_HOME", previous_->c_str(), 1);
    } else {
      ::unsetenv("XDG_STATE_HOME");
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  StateFolder(const StateFolder&) = delete;
  StateFolder& operator=(const StateFolder&) = delete;

  // Where the program keeps its journals: the zozizavi folder inside.
  std::filesystem::path journals() const { return path_ / "zozizavi"; }
  // How many journals are left there.
  std::size_t journalCount() const {
    std::error_code missing;
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(journals(), missing)) {
      (void)entry;
      ++count;
    }
    return count;
  }

 private:
  std::filesystem::path path_;
  std::optional<std::string> previous_;
};
