// A settings file that the server cannot read: every call fails with a
// message that names the file and the reason, whether or not the log can be
// written, and the fallback log, when writable, says the same. Needs no
// database: the call fails before the client library is loaded.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "server/service/GlossixService.h"
#include "server/service/ServiceSettings.h"
#include "tests/support/CgiRun.h"
#include "tests/support/TempFolder.h"

namespace glossix::test {
namespace {

using service::ServiceSettings;
using service::TGlossixService;

// A folder under /tmp that others may enter, removed afterwards.
struct ScratchDir : TempFolder {
  ScratchDir() { chmod(Path().c_str(), 0755); }
};

// The `problem` that LoadServiceSettings leaves for GLOSSIX_SETTINGS=`file`.
// As root it runs in a child process under the user "nobody", since root
// reads any file whatever its mode.
std::string ProblemLoading(const std::string& file) {
  setenv("GLOSSIX_SETTINGS", file.c_str(), 1);
  std::string problem;
  if (geteuid() != 0) {
    problem = service::LoadServiceSettings().problem;
  } else {
    int pipeFds[2];
    EXPECT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    if (child == 0) {
      close(pipeFds[0]);
      if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
          setresuid(65534, 65534, 65534) != 0) {
        _exit(2);
      }
      std::string text = service::LoadServiceSettings().problem;
      ssize_t written = write(pipeFds[1], text.data(), text.size());
      _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 3);
    }
    close(pipeFds[1]);
    char buffer[512];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) problem.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  }
  unsetenv("GLOSSIX_SETTINGS");
  return problem;
}

TEST(Settings, AnUnreadableFileIsNamedWithTheReason) {
  ScratchDir dir;
  const std::string unreadable = dir.Path() + "/glossix.conf";
  std::ofstream(unreadable) << "DatabaseName=/var/lib/glossix/glossix.fdb\n";
  // Root's own settings file, as the web server's user meets it; its owner
  // alone may write it when this runs as another user.
  chmod(unreadable.c_str(), geteuid() == 0 ? 0600 : 0200);
  const std::string readable = dir.Path() + "/readable.conf";
  std::ofstream(readable) << "DatabaseName=/var/lib/glossix/glossix.fdb\n";
  chmod(readable.c_str(), 0644);
  const std::string folder = dir.Path() + "/conf.d";
  std::filesystem::create_directory(folder);
  struct Case {
    const char* name;
    std::string file;
    std::string problem;
  } cases[] = {
      {"not readable by this user", unreadable,
       "Cannot read settings file \"" + unreadable + "\". Permission denied"},
      {"missing", dir.Path() + "/missing.conf",
       "Cannot read settings file \"" + dir.Path() + "/missing.conf\". No such file or directory"},
      {"a folder", folder, "Cannot read settings file \"" + folder + "\". Is a directory"},
      {"readable", readable, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProblemLoading(c.file), c.problem);
  }
}

TEST(Settings, TheCallFailsWithTheSettingsProblemWhateverTheLog) {
  ScratchDir dir;
  const std::string problem = "Cannot read settings file \"/etc/glossix/glossix.conf\". Permission denied";
  const std::string writableLog = dir.Path() + "/cgi.log";
  const std::string missingFolderLog = dir.Path() + "/missing/cgi.log";
  struct Case {
    const char* name;
    std::string logFile;
    bool fromEnvironment;
    std::string log;  // the log file's contents afterwards
  } cases[] = {
      {"fallback log writable", writableLog, false,
       "create connection...\r\n" + problem + "\r\nclose connection...\r\ndisconnected.\r\n"},
      {"fallback log not writable", missingFolderLog, false, ""},
      {"log named by GLOSSIX_LOG", writableLog, true,
       "create connection...\r\nclose connection...\r\ndisconnected.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(c.logFile);
    ServiceSettings settings;
    settings.problem = problem;
    settings.logFile = c.logFile;
    settings.logFileFromEnvironment = c.fromEnvironment;
    std::string message;
    try {
      TGlossixService(settings).addExpression(-1, "EN", 0, u"word");
    } catch (const std::exception& e) {
      message = e.what();
    }
    EXPECT_EQ(message, problem);
    EXPECT_EQ(ReadWholeFile(c.logFile), c.log);
  }
}

// The real program answers the call with a fault that names the file.
TEST(Settings, TheProgramAnswersAFaultNamingTheSettingsFile) {
  ScratchDir dir;
  const std::string folder = dir.Path() + "/glossix.conf";
  std::filesystem::create_directory(folder);
  const std::string body = R"(<?xml version="1.0"?>
<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/"><SOAP-ENV:Body>
<NS1:getGroups xmlns:NS1="urn:GlossixServiceIntf-IGlossixService"/></SOAP-ENV:Body></SOAP-ENV:Envelope>)";
  CgiResult r = PostSoap(body, "\"urn:GlossixServiceIntf-IGlossixService#getGroups\"", "/soap/IGlossixService",
                         {{"GLOSSIX_SETTINGS", folder}, {"GLOSSIX_LOG", dir.Path() + "/cgi.log"}});
  EXPECT_NE(r.Body().find("<faultstring>Cannot read settings file \"" + folder + "\". Is a directory</faultstring>"),
            std::string::npos)
      << r.output;
}

}  // namespace
}  // namespace glossix::test
