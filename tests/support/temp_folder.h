// A fresh temporary folder that a test works in: it becomes the current folder for the
// object's life and is removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes bytes to a file of the folder.
  void write(const std::string& name, const std::string& bytes) const;
  // The bytes of a file of the folder.
  std::string read(const std::string& name) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};
