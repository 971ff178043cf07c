#include "server/service/FbClient.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "contract/Errors.h"

namespace glossix::service {
namespace {

// fb_shutdown of the loaded library; optional, older libraries lack it.
decltype(&fb_shutdown) shutdownLibrary = nullptr;
std::atomic<bool> libraryLoaded{false};

template <class F>
void Resolve(void* library, const std::string& fileName, const char* name, F& slot) {
  void* symbol = dlsym(library, name);
  if (!symbol) {
    throw Exception("InterBase library " + fileName + " has no function " + name);
  }
  slot = reinterpret_cast<F>(symbol);
}

FbClientApi LoadApi(const std::string& fileName) {
  // The handle is never closed: the library stays loaded for the process.
  void* library = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    throw Exception("InterBase library " + fileName +
                    " not found in the path. Please install InterBase to use this functionality");
  }
  FbClientApi api;
  Resolve(library, fileName, "isc_attach_database", api.attach_database);
  Resolve(library, fileName, "isc_detach_database", api.detach_database);
  Resolve(library, fileName, "isc_database_info", api.database_info);
  Resolve(library, fileName, "isc_start_multiple", api.start_multiple);
  Resolve(library, fileName, "isc_commit_transaction", api.commit_transaction);
  Resolve(library, fileName, "isc_rollback_transaction", api.rollback_transaction);
  Resolve(library, fileName, "isc_dsql_alloc_statement2", api.dsql_alloc_statement2);
  Resolve(library, fileName, "isc_dsql_prepare", api.dsql_prepare);
  Resolve(library, fileName, "isc_dsql_describe", api.dsql_describe);
  Resolve(library, fileName, "isc_dsql_describe_bind", api.dsql_describe_bind);
  Resolve(library, fileName, "isc_dsql_execute", api.dsql_execute);
  Resolve(library, fileName, "isc_dsql_fetch", api.dsql_fetch);
  Resolve(library, fileName, "isc_dsql_free_statement", api.dsql_free_statement);
  Resolve(library, fileName, "isc_dsql_sql_info", api.dsql_sql_info);
  Resolve(library, fileName, "fb_interpret", api.interpret);
  shutdownLibrary = reinterpret_cast<decltype(&fb_shutdown)>(dlsym(library, "fb_shutdown"));
  return api;
}

}  // namespace

const FbClientApi& FbClient(const std::string& fileName) {
  static std::mutex mutex;
  static FbClientApi api;
  static bool loaded = false;
  std::lock_guard<std::mutex> lock(mutex);
  if (!loaded) {
    api = LoadApi(fileName);
    loaded = true;
    libraryLoaded = true;
    // The engine runs threads of its own; a process that leaves through exit()
    // stops them here, before the exit handlers registered earlier
    // (LeakSanitizer's check among them) look at the process.
    if (shutdownLibrary) std::atexit(ShutdownFbClient);
  }
  return api;
}

bool FbClientLoaded() noexcept { return libraryLoaded; }

void ShutdownFbClient() noexcept {
  if (shutdownLibrary) {
    auto shutdown = shutdownLibrary;
    shutdownLibrary = nullptr;
    shutdown(0, fb_shutrsn_exit_called);
  }
}

}  // namespace glossix::service
