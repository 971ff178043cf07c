#include "client/cli/TerminalPrompt.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace glossix::cli {

namespace {

// The settings to put back when a signal ends the program while echo is off.
struct termios savedSettings;
volatile std::sig_atomic_t echoIsOff = 0;

extern "C" void RestoreAndEnd(int signal) {
  if (echoIsOff) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedSettings);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

bool CanPrompt() { return ::isatty(STDIN_FILENO) == 1; }

std::optional<std::string> PromptLine(const std::string& question, bool echo) {
  std::fflush(stdout);
  using Handler = void (*)(int);
  Handler oldInt = SIG_DFL, oldTerm = SIG_DFL, oldHup = SIG_DFL;
  if (!echo && ::tcgetattr(STDIN_FILENO, &savedSettings) == 0) {
    oldInt = std::signal(SIGINT, RestoreAndEnd);
    oldTerm = std::signal(SIGTERM, RestoreAndEnd);
    oldHup = std::signal(SIGHUP, RestoreAndEnd);
    struct termios quiet = savedSettings;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    echoIsOff = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
  }
  // Asked only once echo is off, so that no answer typed at once shows.
  std::fputs(question.c_str(), stderr);
  std::fflush(stderr);

  // Read byte by byte straight from the descriptor: nothing typed after the
  // line stays in a buffer of this process.
  std::string line;
  bool ended = false;
  for (char c; ;) {
    const ssize_t got = ::read(STDIN_FILENO, &c, 1);
    if (got <= 0) {
      ended = line.empty();
      break;
    }
    if (c == '\n') break;
    line += c;
  }

  if (echoIsOff) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
    echoIsOff = 0;
    std::signal(SIGINT, oldInt);
    std::signal(SIGTERM, oldTerm);
    std::signal(SIGHUP, oldHup);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (ended) {
    std::fputc('\n', stderr);
    return std::nullopt;
  }
  return line;
}

}  // namespace glossix::cli
