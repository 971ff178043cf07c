// A client library that cannot be loaded: the call ends with the message that
// names the file looked for. Its own program, so that no earlier test of the
// process has loaded the real library.
#include <gtest/gtest.h>

#include "server/service/GlossixService.h"
#include "tests/server/service/ServiceTestEnv.h"

// LeakSanitizer's exit-time check crashes in its tracer ("Tracer caught
// signal 11") while it reads the thread-local storage of the database
// engine's threads in this program. Without thread-local roots the check
// runs; what it then reports is the dynamic loader's own allocation for the
// library, which only thread-local storage reaches. Both settings are this
// program's alone.
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:_dl_map_object_deps\n"; }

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
