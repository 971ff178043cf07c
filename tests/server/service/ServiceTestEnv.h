// Shared by the dictionary service's tests: settings for the test
// environment's embedded and server databases, a private log file per test,
// and fresh databases made with isql-fb under the environment's Firebird root.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "server/service/ServiceSettings.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestEnv.h"

namespace glossix::test {

// A folder of its own for one test inside the environment's folder, which
// the environment's servers may enter.
struct TempDir : TempFolder {
  TempDir() : TempFolder(EnvDir()) {}
};

// Settings for the environment's embedded database, logging to `logFile`.
inline service::ServiceSettings EmbeddedSettings(const std::string& logFile,
                                                 const std::string& database = "") {
  service::ServiceSettings s;
  s.databaseName = database.empty() ? EnvValue("GLOSSIX_TEST_DATABASE") : database;
  s.userName = "SYSDBA";
  s.logFile = logFile;
  s.firebirdRoot = EnvValue("GLOSSIX_TEST_FIREBIRD_ROOT");
  s.firebirdLock = EnvValue("GLOSSIX_TEST_FIREBIRD_LOCK");
  return s;
}

// Settings for this environment's database on the Firebird server.
inline service::ServiceSettings ServerSettings(const std::string& logFile, const std::string& password) {
  service::ServiceSettings s = EmbeddedSettings(logFile, EnvValue("GLOSSIX_TEST_SERVER_DATABASE"));
  s.password = password;
  return s;
}

// Runs isql-fb on `script` with the environment's embedded engine (its root
// and lock folder); answers its exit status.
inline int RunEmbeddedIsql(const std::string& script) {
  TempDir dir;
  std::string file = dir.Path() + "/script.sql";
  std::ofstream(file, std::ios::binary) << script;
  std::string command = "FIREBIRD='" + EnvValue("GLOSSIX_TEST_FIREBIRD_ROOT") + "' FIREBIRD_LOCK='" +
                        EnvValue("GLOSSIX_TEST_FIREBIRD_LOCK") + "' isql-fb -q -ch UTF8 -bail -i '" + file +
                        "' >/dev/null";
  return std::system(command.c_str());
}

// Creates the database `file` in `dialect` and runs `statements` on it.
inline void CreateDatabase(const std::string& file, const std::string& statements, int dialect = 3) {
  std::string script = "set sql dialect " + std::to_string(dialect) + ";\ncreate database '" + file +
                       "' user 'SYSDBA' default character set UTF8;\n" + statements + "\ncommit;\n";
  ASSERT_EQ(RunEmbeddedIsql(script), 0) << script;
}

}  // namespace glossix::test
