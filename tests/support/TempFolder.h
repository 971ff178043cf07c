// A folder of its own for one test, removed with everything in it at the
// end, and a whole file read as it is.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace glossix::test {

class TempFolder {
 public:
  // A new folder under `parent`; keep it short where a socket goes inside.
  explicit TempFolder(const std::string& parent = "/tmp") {
    std::string pattern = parent + "/glossix-test-XXXXXX";
    if (!mkdtemp(pattern.data())) {
      ADD_FAILURE() << "mkdtemp failed under " << parent;
      return;
    }
    path_ = std::filesystem::absolute(pattern).string();
  }
  ~TempFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The bytes of the file at `path`; empty when it cannot be read.
inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace glossix::test
