// Resident memory of one glossixServer process by request body size: an
// addExpression whose text fills a body of 1 KB, 100 KB and 1 MB (or the
// sizes given, smallest first), beside a GET of the information page with no
// body. Prints the peak resident size of each run (the least of three), what
// a body adds over the first one, and that as a multiple of the added bytes.
//
//   request_memory_bench SERVER_BINARY [size in bytes ...]
//   (the program's environment is this one's: GLOSSIX_SETTINGS names the
//   database; GLOSSIX_MAX_REQUEST_SIZE must admit the largest body)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string AddExpressionBody(size_t size) {
  const std::string head =
      R"(<?xml version="1.0"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" )"
      R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)"
      R"(<SOAP-ENV:Body><NS1:addExpression xmlns:NS1="urn:GlossixServiceIntf-IGlossixService">)"
      R"(<id xsi:type="xsd:int">-1</id><lang xsi:type="xsd:string">EN</lang><gid xsi:type="xsd:int">1</gid>)"
      R"(<expression xsi:type="xsd:string">)";
  const std::string tail = "</expression></NS1:addExpression></SOAP-ENV:Body></SOAP-ENV:Envelope>";
  size_t text = size > head.size() + tail.size() ? size - head.size() - tail.size() : 1;
  return head + std::string(text, 'a') + tail;
}

// Peak resident kilobytes of one run of `binary` with `body` on standard input.
long RunOnce(const char* binary, const std::string& method, const std::string& path, const std::string& body) {
  char file[] = "/tmp/glossix-bench-body-XXXXXX";
  int fd = mkstemp(file);
  if (fd < 0 || write(fd, body.data(), body.size()) != static_cast<ssize_t>(body.size())) std::exit(1);
  close(fd);
  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e) vars.emplace_back(*e);
  vars.push_back("REQUEST_METHOD=" + method);
  vars.push_back("SERVER_PROTOCOL=HTTP/1.1");
  vars.push_back("PATH_INFO=" + path);
  vars.push_back("CONTENT_TYPE=text/xml");
  vars.push_back("CONTENT_LENGTH=" + std::to_string(body.size()));
  vars.push_back("HTTP_SOAPACTION=\"urn:GlossixServiceIntf-IGlossixService#addExpression\"");
  std::vector<char*> envp;
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, file, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(binary), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, binary, &actions, nullptr, argv, envp.data()) != 0) std::exit(1);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  unlink(file);
  return usage.ru_maxrss;
}

// The least of three runs: other processes on the machine only ever add.
long Measure(const char* binary, const std::string& method, const std::string& path, const std::string& body) {
  long best = RunOnce(binary, method, path, body);
  for (int i = 0; i < 2; ++i) best = std::min(best, RunOnce(binary, method, path, body));
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: request_memory_bench SERVER_BINARY [size in bytes ...]\n");
    return 2;
  }
  std::vector<size_t> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(std::strtoull(argv[i], nullptr, 10));
  if (sizes.empty()) sizes = {1024, 100 * 1024, 1024 * 1024};

  // What a body costs: the growth over the smallest body, per byte of body
  // (the first size carries the database library and engine).
  const long page = Measure(argv[1], "GET", "/", "");
  std::printf("%-28s %12s %14s %10s\n", "request", "resident KB", "over first KB", "x body");
  std::printf("%-28s %12ld\n", "GET / (no body)", page);
  long first = 0;
  for (size_t i = 0; i < sizes.size(); ++i) {
    const long kb = Measure(argv[1], "POST", "/soap/IGlossixService", AddExpressionBody(sizes[i]));
    if (i == 0) {
      first = kb;
      std::printf("addExpression %-14zu %12ld\n", sizes[i], kb);
      continue;
    }
    const long added = kb - first;
    std::printf("addExpression %-14zu %12ld %14ld %10.1f\n", sizes[i], kb, added,
                static_cast<double>(added) * 1024.0 / static_cast<double>(sizes[i] - sizes[0]));
  }
  return 0;
}
