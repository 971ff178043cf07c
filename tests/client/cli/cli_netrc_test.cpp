// Whether a netrc file has an entry for the endpoint's host: it decides that
// a refusal after libcurl sent its password ends the command instead of
// asking on the terminal.
#include <gtest/gtest.h>

#include <fstream>

#include "client/cli/SignIn.h"
#include "tests/support/TempFolder.h"

namespace glossix::cli {
namespace {

TEST(Netrc, NamesTheHostByItsMachineEntryOrTheDefaultOne) {
  const struct {
    const char* text;
    bool names;
  } cases[] = {
      {"machine 127.0.0.1 login ann password x\n", true},
      {"machine example.org\n  login ann\n  password x\n\nmachine 127.0.0.1 login bob password y\n", true},
      {"machine example.org login ann password x\ndefault login guest password g\n", true},
      {"machine example.org login ann password x\n", false},
      {"machine 127.0.0.10 login ann password x\n", false},
      {"macdef init\nmachine 127.0.0.1\n\nmachine example.org login ann password x\n", false},
      {"", false},
  };
  test::TempFolder folder;
  const std::string path = folder.Path() + "/netrc";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::ofstream(path) << c.text;
    EXPECT_EQ(NetrcNamesHost(path, "127.0.0.1"), c.names);
  }
  EXPECT_FALSE(NetrcNamesHost(folder.Path() + "/missing", "127.0.0.1"));
}

}  // namespace
}  // namespace glossix::cli
