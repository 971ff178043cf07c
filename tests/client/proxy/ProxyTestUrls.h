// Addresses of the test web server that the proxy tests use: the real
// service and the canned-answer program (tests/client/proxy/canned/canned.cgi).
#pragma once

#include <string>

#include "tests/support/TestEnv.h"

namespace glossix::test {

inline std::string TestServerBase() { return "http://127.0.0.1:" + EnvValue("GLOSSIX_TEST_PORT"); }
inline std::string CannedUrl() { return TestServerBase() + "/cgi-bin/canned.cgi"; }
inline std::string ServiceEndpoint() { return ServerUrl() + "/soap/IGlossixService"; }

}  // namespace glossix::test
