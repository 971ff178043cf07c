// The embedded engine's recovery window: how a marker's age opens and closes
// it, that a deadline opens a window only when none is open, and what the
// real program answers in it (503 for SOAP calls and the status, its pages
// as always; a database on a server never waits).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "server/web/EngineRecovery.h"
#include "tests/support/CgiRun.h"
#include "tests/support/TempFolder.h"

namespace glossix::test {
namespace {

constexpr long long kWindow = 10;

// Writes the marker as if `age` seconds old (negative: from the future).
void WriteMarker(const std::string& path, long long age) {
  std::ofstream(path) << "1\n";
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const timespec times[2] = {now, {now.tv_sec - age, now.tv_nsec}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

long long MarkerTime(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec : -1;
}

TEST(EngineRecovery, TheMarkersAgeDecidesTheWindow) {
  struct Case {
    const char* name;
    bool marker;
    long long age;
    long long window;
    long long secondsLeft;
    bool markerStays;
  } cases[] = {
      {"no marker", false, 0, kWindow, 0, false},
      {"fresh", true, 2, kWindow, 8, true},
      {"just written", true, 0, kWindow, kWindow, true},
      {"passed", true, kWindow + 2, kWindow, 0, false},
      {"from the future", true, -100, kWindow, 0, false},
      {"no window set", true, 2, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder lock;
    const web::EngineRecovery recovery{web::RecoveryMarkerIn(lock.Path()), c.window};
    if (c.marker) WriteMarker(recovery.marker, c.age);
    EXPECT_EQ(web::RecoverySecondsLeft(recovery), c.secondsLeft);
    EXPECT_EQ(std::filesystem::exists(recovery.marker), c.markerStays);
    // Nothing but the marker is ever left in the lock folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(lock.Path()), {}), c.markerStays ? 1 : 0);
  }
}

TEST(EngineRecovery, ADeadlineOpensAWindowOnlyWhenNoneIsOpen) {
  struct Case {
    const char* name;
    bool marker;
    long long age;
    bool rewritten;
  } cases[] = {
      {"no window", false, 0, true},
      {"window open", true, 3, false},
      {"window passed", true, kWindow + 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder lock;
    const web::EngineRecovery recovery{web::RecoveryMarkerIn(lock.Path()), kWindow};
    if (c.marker) WriteMarker(recovery.marker, c.age);
    const long long before = MarkerTime(recovery.marker);
    web::StartRecoveryWindow(recovery);
    EXPECT_EQ(MarkerTime(recovery.marker) != before, c.rewritten);
    EXPECT_EQ(web::RecoverySecondsLeft(recovery), c.rewritten ? kWindow : kWindow - c.age);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(lock.Path()), {}), 1);
  }
}

const std::string kGetGroups =
    R"(<?xml version="1.0"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/">)"
    R"(<SOAP-ENV:Body><NS1:getGroups xmlns:NS1="urn:GlossixServiceIntf-IGlossixService"/></SOAP-ENV:Body>)"
    R"(</SOAP-ENV:Envelope>)";

const char* const kNoLibrary = "InterBase library libglossix-no-such-client.so not found";

// The program on `database` with the lock folder `lock`; a client library
// that does not exist, so a call that gets through fails at once.
CgiResult RunProgram(const std::string& method, const std::string& path, const std::string& database,
              const std::string& lock) {
  return RunCgi({{"GLOSSIX_DATABASE", database},
                 {"GLOSSIX_CLIENT_LIBRARY", "libglossix-no-such-client.so"},
                 {"GLOSSIX_REQUEST_TIMEOUT", "5"},
                 {"GLOSSIX_LOG", lock + "/../cgi.log"},
                 {"FIREBIRD_LOCK", lock},
                 {"REQUEST_METHOD", method},
                 {"SERVER_PROTOCOL", "HTTP/1.1"},
                 {"PATH_INFO", path},
                 {"CONTENT_TYPE", "text/xml"},
                 {"CONTENT_LENGTH", std::to_string(kGetGroups.size())},
                 {"HTTP_SOAPACTION", "\"urn:GlossixServiceIntf-IGlossixService#getGroups\""}},
                kGetGroups);
}

TEST(EngineRecovery, TheProgramRefusesCallsInTheWindowAndServesItsPages) {
  TempFolder dir;
  const std::string lock = dir.Path() + "/lock";
  std::filesystem::create_directory(lock);
  const std::string marker = web::RecoveryMarkerIn(lock);
  struct Case {
    const char* name;
    const char* method;
    const char* path;
    std::string database;
    const char* status;
    const char* bodyHas;
  } cases[] = {
      {"SOAP call", "POST", "/soap/IGlossixService", dir.Path() + "/glossix.fdb", "503 Service Unavailable",
       "recovering"},
      {"status", "GET", "/status", dir.Path() + "/glossix.fdb", "503 Service Unavailable", "recovering"},
      {"WSDL", "GET", "/wsdl/IGlossixService", dir.Path() + "/glossix.fdb", "200 OK", "<definitions"},
      {"information page", "GET", "/", dir.Path() + "/glossix.fdb", "200 OK", "glossixServer"},
      // The call goes through to the (missing) client library.
      {"database on a server", "POST", "/soap/IGlossixService", "localhost:" + dir.Path() + "/glossix.fdb",
       "200 OK", kNoLibrary},
      {"database on a server with a port", "POST", "/soap/IGlossixService",
       "127.0.0.1/3050:" + dir.Path() + "/glossix.fdb", "200 OK", kNoLibrary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteMarker(marker, 3);
    CgiResult r = RunProgram(c.method, c.path, c.database, lock);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.Status(), c.status) << r.output;
    EXPECT_NE(r.Body().find(c.bodyHas), std::string::npos) << r.output;
    if (r.Status().starts_with("503")) {
      // The window is RequestTimeout + 5 s, 3 s of it gone.
      EXPECT_EQ(r.Header("Retry-After"), "7");
      EXPECT_EQ(r.Header("Content-Type"), "text/plain");
      EXPECT_EQ(r.Body(), "The dictionary database is recovering; try again in 7 s.\n");
    }
    EXPECT_TRUE(std::filesystem::exists(marker));
  }

  // After the window the first call takes the marker away and goes on to the database.
  WriteMarker(marker, kWindow + 1);
  CgiResult after = RunProgram("POST", "/soap/IGlossixService", dir.Path() + "/glossix.fdb", lock);
  EXPECT_NE(after.Body().find(kNoLibrary), std::string::npos) << after.output;
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_EQ(after.errors, "glossixServer: engine recovery window ended; calls use the database again (" + marker +
                              ")\n");
}

}  // namespace
}  // namespace glossix::test
