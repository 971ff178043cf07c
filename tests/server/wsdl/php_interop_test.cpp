// Interoperability with a SOAP toolkit of another make: PHP's SOAP extension
// reads the WSDL documents that the server behind the test lighttpd
// publishes, and calls every operation of IGlossixService (against the real
// database) and of IWSDLPublish. The checks themselves are the PHP scripts
// in php/; each prints "ok - ..." lines and "ALL OK".
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>

#include "tests/support/TestEnv.h"

namespace glossix {
namespace {

struct PhpRun {
  int exitStatus = -1;
  std::string output;
};

// Runs a script of php/ with the server's address; at most two minutes.
PhpRun RunPhpScript(const std::string& script) {
  const std::string url = test::ServerUrl();
  const std::string command = "timeout 120 php -d default_socket_timeout=20 '" GLOSSIX_SOURCE_DIR
                              "/tests/server/wsdl/php/" + script + "' '" + url + "' 2>&1";
  PhpRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(PhpInteropTest, PhpCallsEveryOperationOfTheDictionaryThroughTheWSDL) {
  PhpRun run = RunPhpScript("glossix_interop.php");
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_NE(run.output.find("ALL OK"), std::string::npos) << run.output;
}

TEST(PhpInteropTest, PhpCallsThePublishersOwnInterface) {
  PhpRun run = RunPhpScript("wsdl_publish.php");
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_NE(run.output.find("ALL OK"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace glossix
