// A client library that cannot be loaded: the call ends with the message that
// names the file looked for. Its own program, so that no earlier test of the
// process has loaded the real library.
#include <gtest/gtest.h>

#include "server/service/GlossixService.h"
#include "tests/server/service/ServiceTestEnv.h"

namespace glossix::test {
namespace {

TEST(ClientLibrary, AMissingLibraryIsNamedInTheFault) {
  TempDir dir;
  const std::string log = dir.Path() + "/cgi.log";
  service::ServiceSettings settings = EmbeddedSettings(log);
  settings.clientLibrary = "libglossix-no-such-client.so.2";
  service::TGlossixService service(settings);
  std::string message;
  try {
    service.getGroups();
  } catch (const std::exception& e) {
    message = e.what();
  }
  EXPECT_EQ(message,
            "InterBase library libglossix-no-such-client.so.2 not found in the path. "
            "Please install InterBase to use this functionality");
  EXPECT_EQ(ReadWholeFile(log), "create connection...\r\nclose connection...\r\ndisconnected.\r\n");

  // A failed load is not remembered: the real library loads on the next call.
  service::TGlossixService working(EmbeddedSettings(log));
  EXPECT_FALSE(working.getGroups().empty());
}

}  // namespace
}  // namespace glossix::test
