// The limits among the server's settings: whole numbers from the settings
// file, overridden by their environment variables, with defaults that fit the
// service; a value that is no number keeps the default and is reported.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "server/service/ServiceSettings.h"

namespace glossix::test {
namespace {

using service::ServiceSettings;

TEST(SettingsLimits, DefaultsFileValuesAndOverrides) {
  const char* variables[] = {"GLOSSIX_SETTINGS", "GLOSSIX_LOG_LOCK_TIMEOUT", "GLOSSIX_REQUEST_TIMEOUT",
                             "GLOSSIX_MAX_REQUEST_SIZE", "GLOSSIX_MAX_ATTRIBUTES", "GLOSSIX_MAX_ELEMENTS"};
  // Clearing every variable, GLOSSIX_SETTINGS included, means LoadServiceSettings reads no file
  // and no overrides, so the values checked below are the built-in defaults whatever an earlier
  // test in this process left set.
  for (const char* v : variables) unsetenv(v);
  ServiceSettings defaults = service::LoadServiceSettings();
  EXPECT_EQ(defaults.logLockTimeout, 10);
  EXPECT_EQ(defaults.requestTimeout, 30);
  EXPECT_EQ(defaults.maxRequestSize, 1048576);
  EXPECT_EQ(defaults.maxAttributesPerElement, 64);
  EXPECT_EQ(defaults.maxElementsPerMessage, 10000);
  EXPECT_EQ(defaults.problem, "");

  // The last two limits default to 64 and 10000, so the first four cases need not name them; only
  // "parse limits" sets them.
  struct Case {
    const char* name;
    const char* text;
    long long lockTimeout, requestTimeout, maxRequestSize;
    std::string problem;
    long long maxAttributes = 64, maxElements = 10000;
  } cases[] = {
      {"values", "LogLockTimeout=2\nRequestTimeout = 0\r\nMaxRequestSize= 4096 \n", 2, 0, 4096, ""},
      {"no number", "RequestTimeout=30s\nMaxRequestSize=1\n", 10, 30, 1, "Invalid value \"30s\" for RequestTimeout"},
      {"negative", "LogLockTimeout=-1\n", 10, 30, 1048576, "Invalid value \"-1\" for LogLockTimeout"},
      {"empty", "MaxRequestSize=\n", 10, 30, 1048576, "Invalid value \"\" for MaxRequestSize"},
      {"parse limits", "MaxAttributesPerElement=0\nMaxElementsPerMessage=5000\n", 10, 30, 1048576, "", 0, 5000},
  };
  // Each case starts from a fresh ServiceSettings. Spaces around '=' and the value and a trailing
  // CR are accepted ("RequestTimeout = 0\r" gives 0, and zero is a valid value). A suffixed,
  // negative or empty value keeps that field's default and fills problem with the raw value and
  // key, while the valid keys of the same text still apply: "no number" still gets MaxRequestSize
  // 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceSettings s;
    service::ApplySettingsText(c.text, s);
    EXPECT_EQ(s.logLockTimeout, c.lockTimeout);
    EXPECT_EQ(s.requestTimeout, c.requestTimeout);
    EXPECT_EQ(s.maxRequestSize, c.maxRequestSize);
    EXPECT_EQ(s.maxAttributesPerElement, c.maxAttributes);
    EXPECT_EQ(s.maxElementsPerMessage, c.maxElements);
    EXPECT_EQ(s.problem, c.problem);
  }

  // These variables win over the file; a zero limit from the environment is taken as given, as
  // zero is from the file.
  setenv("GLOSSIX_LOG_LOCK_TIMEOUT", "1", 1);
  setenv("GLOSSIX_REQUEST_TIMEOUT", "5", 1);
  setenv("GLOSSIX_MAX_REQUEST_SIZE", "100", 1);
  setenv("GLOSSIX_MAX_ATTRIBUTES", "8", 1);
  setenv("GLOSSIX_MAX_ELEMENTS", "0", 1);
  ServiceSettings overridden = service::LoadServiceSettings();
  EXPECT_EQ(overridden.logLockTimeout, 1);
  EXPECT_EQ(overridden.requestTimeout, 5);
  EXPECT_EQ(overridden.maxRequestSize, 100);
  EXPECT_EQ(overridden.maxAttributesPerElement, 8);
  EXPECT_EQ(overridden.maxElementsPerMessage, 0);
  // Unset again so later tests in this process start from the defaults.
  for (const char* v : variables) unsetenv(v);
}

TEST(SettingsAccess, DefaultsFileValuesAndOverrides) {
  const char* variables[] = {"GLOSSIX_SETTINGS", "GLOSSIX_EDITORS", "GLOSSIX_READERS", "GLOSSIX_REALM"};
  for (const char* v : variables) unsetenv(v);
  ServiceSettings defaults = service::LoadServiceSettings();
  EXPECT_EQ(defaults.editors, "");
  EXPECT_EQ(defaults.readers, "");
  EXPECT_EQ(defaults.realm, "Glossix");

  ServiceSettings s;
  // Values are kept with their inner spaces ("alice, bob"), and the CR after "*" is dropped.
  service::ApplySettingsText("Editors=alice, bob\nReaders=*\r\nRealm=Team dictionary\n", s);
  EXPECT_EQ(s.editors, "alice, bob");
  EXPECT_EQ(s.readers, "*");
  EXPECT_EQ(s.realm, "Team dictionary");

  setenv("GLOSSIX_EDITORS", "carol", 1);
  setenv("GLOSSIX_READERS", "*", 1);
  setenv("GLOSSIX_REALM", "Other", 1);
  ServiceSettings overridden = service::LoadServiceSettings();
  EXPECT_EQ(overridden.editors, "carol");
  EXPECT_EQ(overridden.readers, "*");
  EXPECT_EQ(overridden.realm, "Other");
  for (const char* v : variables) unsetenv(v);
}

TEST(SettingsEngineRecovery, TheLockFolderOfAnEmbeddedDatabaseAndTheWindow) {
  // Cleared first so only a case with a lockVariable sees FIREBIRD_LOCK.
  unsetenv("FIREBIRD_LOCK");
  struct Case {
    const char* name;
    const char* text;
    const char* lockVariable;
    std::string lockFolder;
    long long window;
  } cases[] = {
      {"embedded, default window", "DatabaseName=/data/glossix.fdb\nFirebirdLock=/data/lock\n", nullptr,
       "/data/lock", 35},
      {"relative file", "DatabaseName=glossix.fdb\nFirebirdLock=lock\nRequestTimeout=5\n", nullptr, "lock", 10},
      {"colon in the path", "DatabaseName=/data/a:b.fdb\nFirebirdLock=/data/lock\nEngineRecoveryWindow=3\n",
       nullptr, "/data/lock", 3},
      {"the environment's lock folder first", "DatabaseName=/data/glossix.fdb\nFirebirdLock=/data/lock\n",
       "/run/lock", "/run/lock", 35},
      {"no lock folder", "DatabaseName=/data/glossix.fdb\n", nullptr, "", 35},
      {"server", "DatabaseName=localhost:/data/glossix.fdb\nFirebirdLock=/data/lock\n", nullptr, "", 35},
      {"server and port", "DatabaseName=db.example/3051:/data/glossix.fdb\nFirebirdLock=/data/lock\n", "/run/lock",
       "", 35},
      {"no window", "DatabaseName=/data/glossix.fdb\nEngineRecoveryWindow=0\n", nullptr, "", 0},
      {"no deadline", "DatabaseName=/data/glossix.fdb\nRequestTimeout=0\nEngineRecoveryWindow=9\n", nullptr, "", 0},
  };
  // A lock folder comes only for a local database path: a colon inside the path still counts as
  // local, while a "localhost:" or "host/port:" prefix gives none even with FIREBIRD_LOCK set.
  // FIREBIRD_LOCK comes before FirebirdLock. The window follows RequestTimeout unless given: 35
  // with the default timeout of 30, 10 with a timeout of 5. An explicit window of 3 stays 3, and a
  // window or timeout of zero gives 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.lockVariable) setenv("FIREBIRD_LOCK", c.lockVariable, 1);
    ServiceSettings s;
    service::ApplySettingsText(c.text, s);
    EXPECT_EQ(service::EmbeddedLockFolder(s), c.lockFolder);
    EXPECT_EQ(service::EngineRecoveryWindowSeconds(s), c.window);
    EXPECT_EQ(s.problem, "");
    // Unset after each case so the next one's lock folder comes only from its own row.
    unsetenv("FIREBIRD_LOCK");
  }
}

}  // namespace
}  // namespace glossix::test
