// The clients' connection settings: the file's format, where it lives, and
// which source wins for each value.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "client/settings/ConnectionSettings.h"
#include "contract/Errors.h"
#include "tests/support/TempFolder.h"

namespace glossix::client {
namespace {

// The endpoint expected when no option, no environment value and no file value gives one, as in
// the "built-in default" case below.
constexpr const char* kDefault = "http://localhost/cgi-bin/glossixServer.cgi/soap/IGlossixService";

// Reads the whole file as it is, so a test can compare the exact text that the save wrote.
std::string ReadAll(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// An XDG_CONFIG_HOME that is set and not empty decides the folder. An empty one counts as unset,
// and the path then falls back to .config under HOME.
TEST(ConnectionSettings, PathFollowsXdgConfigHome) {
  struct Case {
    const char* xdg;  // null: unset
    const char* expected;
  } cases[] = {{"/cfg", "/cfg/glossix/client.conf"},
               {"", "/home/ann/.config/glossix/client.conf"},
               {nullptr, "/home/ann/.config/glossix/client.conf"}};
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  // Copied at once, because a later setenv may overwrite the text that getenv pointed to.
  const std::string savedXdg = oldXdg ? oldXdg : "";
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  // A fixed HOME makes the fallback paths exact. Both variables are put back after the loop.
  setenv("HOME", "/home/ann", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
    if (c.xdg)
      setenv("XDG_CONFIG_HOME", c.xdg, 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(ConnectionSettingsPath(), c.expected);
  }
  setenv("HOME", savedHome.c_str(), 1);
  if (oldXdg)
    setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

TEST(ConnectionSettings, SavedSettingsReadBackInAPrivateFile) {
  test::TempFolder folder;
  const std::string path = folder.Path() + "/new/glossix/client.conf";  // folders made as needed
  struct Case {
    const char* name;
    ConnectionSettings settings;
  } cases[] = {
      {"plain", {"https://dict.example.org/cgi-bin/glossixServer.cgi/soap/IGlossixService", "ann", "/etc/team-ca.pem",
                 10, 5}},
      {"characters the format quotes", {"http://h/x?a=1;b=\"2\",c\\d", " ann ", "/tmp/ca #1.pem", 60, 30}},
      {"empty", {"", "", "", 60, 30}},
  };
  // Each case overwrites the same file. The round trip must hold for quotes, semicolons, a
  // backslash, a hash and blanks at either end, and for all-empty text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveConnectionSettings(path, c.settings);
    EXPECT_EQ(LoadConnectionSettings(path), c.settings);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Checked after every save: only the owner may read or write the file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
  // The empty case is the last one written. Every key still appears with an empty value, and the
  // timeouts are written as plain numbers.
  EXPECT_EQ(ReadAll(path), "[connection]\nendpoint=\nuser=\ncafile=\nconnectTimeout=60\ndataTimeout=30\n");
}

TEST(ConnectionSettings, ReadsWhatItKnowsAndPassesOverTheRest) {
  test::TempFolder folder;
  const std::string path = folder.Path() + "/client.conf";
  EXPECT_EQ(LoadConnectionSettings(path), ConnectionSettings{}) << "a missing file gives the defaults";
  // The hand-written file covers the reader's rules. Lines starting with ';' and blank lines are
  // skipped, and keys count only inside [connection]. CR line ends and blanks around keys and
  // values are dropped, quotes around a value are removed, and keys it does not know, such as
  // password, are passed over.
  std::ofstream(path) << "; written by hand\n[view]\nendpoint=http://other/\n\n"
                         "[connection]\r\n  endpoint = http://h/soap \r\nuser=\"bob\"\npassword=secret\n"
                         "connectTimeout=abc\ndataTimeout=-4\nunknown=1\n";
  ConnectionSettings expected;
  expected.endpoint = "http://h/soap";
  expected.userName = "bob";
  // The timeouts that are not numbers or are negative keep their defaults, so only the endpoint
  // and the user name differ from a default value.
  EXPECT_EQ(LoadConnectionSettings(path), expected);
}

TEST(ConnectionSettings, FailuresNameTheFile) {
  test::TempFolder folder;
  const std::string blocked = folder.Path() + "/file";
  // A regular file where a folder is needed makes the save below fail.
  std::ofstream(blocked) << "x";
  try {
    SaveConnectionSettings(blocked + "/client.conf", {});
    FAIL() << "no error";
  } catch (const Exception& e) {
    // The message quotes the full path given and ends with the system's reason.
    EXPECT_EQ(std::string(e.what()), "Cannot write '" + blocked + "/client.conf': Not a directory");
  }
}

TEST(ConnectionSettings, EachValueComesFromTheFirstSourceThatHasIt) {
  ConnectionSettings file{"http://file/soap", "filer", "/file-ca.pem", 20, 10};
  ConnectionSettings empty;
  struct Case {
    const char* name;
    // The options carry a single timeout, which sets both timeouts, as "option first" shows with 3
    // and 3.
    ConnectionOptions options;
    // The environment gives only an endpoint. Null means the variable is unset.
    const char* environment;
    // A reference bound to the two local settings above, which outlive the table.
    const ConnectionSettings& file;
    ConnectionSettings expected;
  } cases[] = {
      {"option first", {"http://option/soap", "opt", "/opt-ca.pem", 3}, "http://env/soap", file,
       {"http://option/soap", "opt", "/opt-ca.pem", 3, 3}},
      {"environment before the file", {}, "http://env/soap", file, {"http://env/soap", "filer", "/file-ca.pem", 20, 10}},
      {"the file", {}, nullptr, file, file},
      {"empty environment counts as unset", {}, "", file, file},
      {"empty option counts as unset", {std::string(), std::nullopt, std::nullopt, std::nullopt}, nullptr, file, file},
      {"built-in default", {}, nullptr, empty, {kDefault, "", "", 60, 30}},
      {"option may empty the user name", {std::nullopt, std::string(), std::nullopt, std::nullopt}, nullptr, file,
       {"http://file/soap", "", "/file-ca.pem", 20, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty endpoint option counts as unset, but an empty user-name option still wins over the
    // file, as the last cases show.
    EXPECT_EQ(EffectiveConnectionSettings(c.options, c.file, c.environment), c.expected);
  }
}

}  // namespace
}  // namespace glossix::client
