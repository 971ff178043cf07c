// A throwaway service for one test: a fresh dictionary database (schema only,
// or with the sample data) behind its own lighttpd on 127.0.0.1, made by
// scripts/scratch-server.sh under the test environment's folder and stopped
// and removed when the object goes.
#pragma once

#include <string>

namespace glossix::test {

class ScratchServer {
 public:
  enum Contents { kEmpty, kSampleData };
  // The program as a CGI program, or as two FastCGI workers with persistent connections.
  enum Mode { kCgi, kFastCgi };
  enum Writes { kAsyncWrites, kForcedWrites };  // forced: Firebird's default, durable
  // Starts it; fails the calling test (ADD_FAILURE) when it does not start.
  explicit ScratchServer(Contents contents, Mode mode = kCgi, Writes writes = kAsyncWrites);
  ~ScratchServer();
  ScratchServer(const ScratchServer&) = delete;
  ScratchServer& operator=(const ScratchServer&) = delete;

  // Stops its web server: calls fail from then on as with a service gone.
  void Stop();

  // Adds KEY=VALUE to its settings file; the CGI program reads that file at
  // every request, so the setting holds from the next call on.
  void AddSetting(const std::string& key, const std::string& value);

  // The SOAP endpoint, for GLOSSIX_ENDPOINT.
  const std::string& Endpoint() const { return endpoint_; }
  // The database file, and the server's operation log.
  const std::string& Database() const { return database_; }
  const std::string& Log() const { return log_; }
  const std::string& Dir() const { return dir_; }

 private:
  std::string dir_;
  std::string endpoint_;
  std::string database_;
  std::string log_;
};

}  // namespace glossix::test
