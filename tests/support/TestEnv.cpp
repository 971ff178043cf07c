/*
 * Finds the test environment folder and reads KEY=value lines from its env file; the first match
 * is returned, and a missing file or key fails the test.
 */
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace glossix::test {

std::string EnvDir() {
  const char* dir = std::getenv("GLOSSIX_TEST_ENV_DIR");
  // An unset or empty variable falls back to the build-time default.
  return dir && *dir ? dir : GLOSSIX_TEST_ENV_DIR;
}

std::string EnvValue(const std::string& key) {
  std::ifstream in(EnvDir() + "/env");
  if (!in) {
    ADD_FAILURE() << "test environment not started: " << EnvDir() << "/env missing";
    return "";
  }
  std::string line;
  while (std::getline(in, line)) {
    // Matching on KEY= means key "A" skips line "AB=1".
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  ADD_FAILURE() << "test environment has no " << key;
  return "";
}

std::string ServerUrl() { return EnvValue("GLOSSIX_TEST_URL"); }

}  // namespace glossix::test
