// Facts about the running test environment that scripts/test-env.sh wrote
// (ports, database paths, settings files), read from its env file.
#pragma once

#include <string>

namespace glossix::test {

// The value of KEY in <test-env dir>/env; fails the calling test (ADD_FAILURE)
// and returns "" when the file or the key is missing.
std::string EnvValue(const std::string& key);
// The test environment folder (holds env, logs and the database files).
std::string EnvDir();
// Base URL of the lighttpd that serves the program, up to and including
// /cgi-bin/glossixServer.cgi.
std::string ServerUrl();

}  // namespace glossix::test
