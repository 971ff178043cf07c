// Where glossix reads and writes its files: a named file written whole and
// read back, "-" and no name for the standard streams, and each failure as
// its one line with its exit status (a full device for standard output).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "client/cli/CommandFiles.h"
#include "client/cli/ExitStatus.h"
#include "tests/support/TempFolder.h"

namespace glossix::cli {
namespace {

// Rewinds first, so it returns everything written to the stream whatever its current position,
// reading byte by byte until EOF.
std::string StreamText(std::FILE* file) {
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  return text;
}

TEST(CommandFiles, AFileIsWrittenWholeWithTheUsualModeAndReadBack) {
  test::TempFolder folder;
  const std::string path = folder.Path() + "/backup.csv";
  // The shorter earlier content means the later read matches only if the second write replaces the
  // file rather than appending to it.
  WriteOutput(path, "old\r\n", stdout);
  // The explicit length keeps the bytes after the embedded NUL, which a plain literal conversion
  // would cut off.
  const std::string bytes = std::string("id,group\r\n1,\xC3\xA1\0b\r\n", 19);
  WriteOutput(path, bytes, stdout);
  EXPECT_EQ(ReadInput(path, stdin), bytes);
  // umask can only be read by setting it, so it is set to zero and restored at once; with mask 022
  // the expected mode is 0644.
  const mode_t mask = umask(0);
  umask(mask);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644 & ~mask);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1) << "no file left beside it";
}

TEST(CommandFiles, DashAndNoNameAreTheStandardStreams) {
  std::FILE* in = std::tmpfile();
  std::fputs("hungarian,english\n", in);
  std::rewind(in);
  EXPECT_EQ(ReadInput("-", in), "hungarian,english\n");
  std::fclose(in);
  // A named const std::string copies each literal, so SCOPED_TRACE can build its label with +.
  for (const std::string name : {"", "-"}) {
    SCOPED_TRACE("\"" + name + "\"");
    std::FILE* out = std::tmpfile();
    WriteOutput(name, "a\tb\n", out);
    EXPECT_EQ(StreamText(out), "a\tb\n");
    std::fclose(out);
  }
}

TEST(CommandFiles, FailuresAreOneLineWithTheirStatus) {
  test::TempFolder folder;
  const std::string missing = folder.Path() + "/no/such.csv";
  // /dev/full opens for writing, but writes to it fail for lack of space, which makes the
  // standard-output write fail.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  const struct {
    const char* name;
    std::function<void()> call;
    ExitStatus status;
    std::string message;
  } cases[] = {
      {"read a missing file", [&] { ReadInput(missing, stdin); }, kExitUsage,
       "cannot read " + missing + ": No such file or directory"},
      {"write into a missing folder", [&] { WriteOutput(missing, "x", stdout); }, kExitUsage,
       "cannot write " + missing + ": No such file or directory"},
      {"standard output on a full device", [&] { WriteOutput("-", "x", full); }, kExitFailed,
       "cannot write to standard output"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.call();
      // Reached only when the call returns normally; an exception of another type escapes the loop
      // and fails the test.
      ADD_FAILURE() << "no error";
    } catch (const CommandError& e) {
      EXPECT_EQ(e.Status(), c.status);
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  std::fclose(full);
}

}  // namespace
}  // namespace glossix::cli
