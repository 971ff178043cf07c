// The limits of one request: a body announced longer than the size limit is
// answered with status 413 and never read, in the request handler and in the
// real program; a request still running at its deadline ends the process
// without another byte of answer.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "server/web/RequestDeadline.h"
#include "server/web/RequestHandler.h"
#include "tests/support/TempFolder.h"

namespace glossix::test {
namespace {

using namespace std::chrono_literals;
using Vars = std::vector<std::pair<std::string, std::string>>;

struct HandlerRun {
  std::string output;
  size_t reads = 0;  // calls of the body reader
};

// Runs the handler with a body reader that has `available` bytes to give.
HandlerRun Handle(Vars vars, web::RequestLimits limits, size_t available) {
  HandlerRun run;
  web::HandleWebRequest(
      web::CgiEnvironment(std::move(vars)),
      [&](char* buffer, size_t n) {
        ++run.reads;
        size_t give = std::min(n, available);
        std::fill(buffer, buffer + give, 'x');
        available -= give;
        return give;
      },
      [&](const char* data, size_t n) { run.output.append(data, n); }, limits);
  return run;
}

// The whole answer to a body announced longer than `limit`, byte for byte.
std::string TooLargeAnswer(long long limit) {
  const std::string page = "<html><title>Request Entity Too Large 413</title>\r\n"
                           "<h1>Request Entity Too Large 413</h1><hr>\r\n"
                           "The request body is longer than " + std::to_string(limit) + " bytes.<br></html>\r\n";
  return "Status: 413 Request Entity Too Large\r\nContent-Type: text/html\r\nContent-Length: " +
         std::to_string(page.size()) + "\r\n\r\n" + page;
}

TEST(RequestSizeLimit, TheHandlerRefusesALongerBodyBeforeReadingIt) {
  struct Case {
    const char* name;
    Vars vars;
    long long limit;
    bool refused;
  } cases[] = {
      {"one byte over", {{"CONTENT_LENGTH", "101"}}, 100, true},
      {"far over", {{"CONTENT_LENGTH", "100000000000"}}, 100, true},
      {"the HTTP_ variable counts first", {{"HTTP_CONTENT_LENGTH", "101"}, {"CONTENT_LENGTH", "10"}}, 100, true},
      {"exactly the limit", {{"CONTENT_LENGTH", "100"}}, 100, false},
      {"no length", {}, 100, false},
      {"a limit of 0 is no limit", {{"CONTENT_LENGTH", "100000000000"}}, 0, false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.vars.push_back({"REQUEST_METHOD", "POST"});
    c.vars.push_back({"SERVER_PROTOCOL", "HTTP/1.1"});
    c.vars.push_back({"PATH_INFO", "/soap/IGlossixService"});
    HandlerRun run = Handle(c.vars, {0, c.limit}, 100);
    if (c.refused) {
      EXPECT_EQ(run.output, TooLargeAnswer(c.limit));
      EXPECT_EQ(run.reads, 0u);
    } else {
      EXPECT_EQ(run.output.find("Status: 413"), std::string::npos);
    }
  }
}

struct ProgramRun {
  int exitStatus = -1;
  std::string output, errors, unread;
  std::chrono::steady_clock::duration took{};
};

// Starts the real program with `env` and a pipe on standard input that holds
// `body` and stays open (a client that sends no more); after the program has
// ended, answers what it left unread. Kills it after 20 s.
ProgramRun RunHoldingInput(const std::vector<std::string>& env, const std::string& body) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {};
  if (write(in[1], body.data(), body.size()) != static_cast<ssize_t>(body.size())) return {};
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    char* argv[] = {const_cast<char*>(GLOSSIX_SERVER_BIN), nullptr};
    execve(GLOSSIX_SERVER_BIN, argv, envp.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  ProgramRun run;
  char buffer[4096];
  for (int fd : {out[0], err[0]}) {
    std::string& text = fd == out[0] ? run.output : run.errors;
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 20000) <= 0) {
        kill(pid, SIGKILL);
        break;
      }
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.took = std::chrono::steady_clock::now() - start;
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  close(in[1]);
  for (;;) {
    ssize_t n = read(in[0], buffer, sizeof buffer);
    if (n <= 0) break;
    run.unread.append(buffer, static_cast<size_t>(n));
  }
  close(in[0]);
  return run;
}

std::vector<std::string> PostEnv(const std::string& contentLength) {
  return {"REQUEST_METHOD=POST", "SERVER_PROTOCOL=HTTP/1.1", "PATH_INFO=/soap/IGlossixService",
          "CONTENT_TYPE=text/xml", "CONTENT_LENGTH=" + contentLength};
}

TEST(RequestSizeLimit, TheProgramAnswers413AndLeavesTheBodyUnread) {
  const std::string sent(4096, '<');
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    std::string contentLength;
    long long limit;
  } cases[] = {
      {"default limit of 1 MB", {}, "1048577", 1048576},
      {"limit from the environment", {"GLOSSIX_MAX_REQUEST_SIZE=1000"}, "4096", 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> env = PostEnv(c.contentLength);
    env.insert(env.end(), c.extra.begin(), c.extra.end());
    ProgramRun run = RunHoldingInput(env, sent);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, TooLargeAnswer(c.limit));
    EXPECT_EQ(run.unread, sent);
    EXPECT_LT(run.took, 5s);
  }
}

TEST(RequestDeadline, ARequestStillRunningAtItsDeadlineEndsWithoutAnswering) {
  // The announced body never arrives and the client keeps the connection:
  // the program waits in its read until the deadline ends it.
  std::vector<std::string> env = PostEnv("10");
  env.push_back("GLOSSIX_REQUEST_TIMEOUT=1");
  ProgramRun run = RunHoldingInput(env, "");
  EXPECT_EQ(run.exitStatus, web::kDeadlineExitStatus);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, "glossixServer: no answer within the request deadline of 1 s; exiting\n");
  EXPECT_GE(run.took, 1s);
  EXPECT_LT(run.took, 5s);
}

TEST(RequestDeadline, ADeadlineOutsideTheEngineOpensNoRecoveryWindow) {
  // As above, with an embedded database and its lock folder: the request
  // never reached the engine (its body never came), so the deadline says
  // nothing of the engine and no window opens; a slow client cannot shut
  // the service. A deadline inside the engine opens one (engine_faults_test).
  TempFolder lock;
  std::vector<std::string> env = PostEnv("10");
  env.insert(env.end(), {"GLOSSIX_REQUEST_TIMEOUT=1", "GLOSSIX_DATABASE=" + lock.Path() + "/glossix.fdb",
                         "FIREBIRD_LOCK=" + lock.Path()});
  ProgramRun run = RunHoldingInput(env, "");
  const std::string marker = web::RecoveryMarkerIn(lock.Path());
  EXPECT_EQ(run.exitStatus, web::kDeadlineExitStatus);
  EXPECT_EQ(run.errors, "glossixServer: no answer within the request deadline of 1 s; exiting\n");
  EXPECT_EQ(web::RecoverySecondsLeft({marker, 6}), 0);
}

TEST(RequestDeadline, ARequestThatEndsInTimeIsUntouched) {
  // Armed and disarmed in one process, many times: the timer never fires.
  for (int i = 0; i < 100; ++i) {
    web::RequestDeadline deadline(1);
  }
  HandlerRun run = Handle({{"REQUEST_METHOD", "GET"}, {"SERVER_PROTOCOL", "HTTP/1.1"}, {"PATH_INFO", "/"}},
                          {1, 100}, 0);
  EXPECT_EQ(run.output.substr(0, 15), "Status: 200 OK\r");
  std::this_thread::sleep_for(1500ms);  // still alive past the deadline
}

TEST(RequestDeadline, OneTimerServesRequestAfterRequestAndStillFiresOnTime) {
  // As in a FastCGI worker: many requests in time, a longer deadline, then a
  // shorter one, which must not wait for the end the timer last slept to.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        for (int i = 0; i < 100; ++i) web::RequestDeadline inTime(1);
        {
          web::RequestDeadline longer(60);
          std::this_thread::sleep_for(1500ms);  // the timer now sleeps towards the 60 s end
        }
        const auto start = std::chrono::steady_clock::now();
        web::RequestDeadline shorter(1);
        std::this_thread::sleep_for(10s);
        std::fprintf(stderr, "still running after %lld ms\n",
                     static_cast<long long>((std::chrono::steady_clock::now() - start) / 1ms));
        _exit(0);
      },
      testing::ExitedWithCode(web::kDeadlineExitStatus), "request deadline of 1 s; exiting");
}

}  // namespace
}  // namespace glossix::test
