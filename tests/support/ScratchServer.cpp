/*
 * Manages a scratch service through scripts/scratch-server.sh. The constructor makes a fresh
 * folder under EnvDir and runs the script's start command with positional options. It then takes
 * the endpoint, database and log paths from the KEY=VALUE lines the script prints. Stop runs the
 * script's stop command. The destructor stops the service and deletes the folder.
 */
#include "tests/support/ScratchServer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/CommandRun.h"
#include "tests/support/TestEnv.h"

namespace glossix::test {

namespace {

const std::string kScript = std::string(GLOSSIX_SOURCE_DIR) + "/scripts/scratch-server.sh";

// The first line starting with KEY= wins. Matching on "KEY=" keeps "GLOSSIX_ENDPOINT" from
// matching a line "GLOSSIX_ENDPOINTS=...".
std::string ValueOf(const std::string& lines, const std::string& key) {
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return "";
}

}  // namespace

ScratchServer::ScratchServer(Contents contents, Mode mode, Writes writes) {
  std::filesystem::create_directories(EnvDir());
  std::string pattern = EnvDir() + "/scratch-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp in " << EnvDir() << " failed";
    // dir_ stays empty, so Stop and the destructor do nothing.
    return;
  }
  dir_ = pattern;
  std::vector<std::string> args = {"start", dir_, GLOSSIX_SERVER_BIN};
  if (contents == kSampleData) args.push_back("sample");
  if (mode == kFastCgi) args.push_back("fastcgi");
  if (writes == kForcedWrites) args.push_back("forced");
  const CommandResult started = RunCommand(kScript, args);
  endpoint_ = ValueOf(started.out, "GLOSSIX_ENDPOINT");
  database_ = ValueOf(started.out, "SCRATCH_DATABASE");
  log_ = ValueOf(started.out, "SCRATCH_LOG");
  // A failed start still leaves the object with whatever values were printed.
  if (started.exitStatus != 0 || endpoint_.empty())
    ADD_FAILURE() << "scratch server did not start (" << started.exitStatus << "): " << started.err;
}

void ScratchServer::Stop() {
  // The destructor calls this as well, so after an explicit Stop the stop command runs twice.
  if (!dir_.empty()) RunCommand(kScript, {"stop", dir_});
}

void ScratchServer::AddSetting(const std::string& key, const std::string& value) {
  // Appending keeps earlier settings; a repeated key adds a second line.
  std::ofstream settings(dir_ + "/glossix.conf", std::ios::app);
  settings << key << "=" << value << "\n";
  if (!settings.flush()) ADD_FAILURE() << "cannot add " << key << " to " << dir_ << "/glossix.conf";
}

ScratchServer::~ScratchServer() {
  if (dir_.empty()) return;
  Stop();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

}  // namespace glossix::test
