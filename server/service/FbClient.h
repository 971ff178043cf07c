// The isc_ functions of the Firebird client library, resolved with dlsym from
// a library that is loaded with dlopen on first use and stays loaded for the
// rest of the process. ibase.h is used for the declarations only.
// Internal to server/service: the only header that includes ibase.h.
#pragma once

#include <ibase.h>

#include <string>

namespace glossix::service {

struct FbClientApi {
  decltype(&isc_attach_database) attach_database = nullptr;
  decltype(&isc_detach_database) detach_database = nullptr;
  decltype(&isc_database_info) database_info = nullptr;
  // Firebird 3 takes a vector of TransactionElement entries (below).
  decltype(&isc_start_multiple) start_multiple = nullptr;
  decltype(&isc_commit_transaction) commit_transaction = nullptr;
  decltype(&isc_rollback_transaction) rollback_transaction = nullptr;
  decltype(&isc_dsql_alloc_statement2) dsql_alloc_statement2 = nullptr;
  decltype(&isc_dsql_prepare) dsql_prepare = nullptr;
  decltype(&isc_dsql_describe) dsql_describe = nullptr;
  decltype(&isc_dsql_describe_bind) dsql_describe_bind = nullptr;
  decltype(&isc_dsql_execute) dsql_execute = nullptr;
  decltype(&isc_dsql_fetch) dsql_fetch = nullptr;
  decltype(&isc_dsql_free_statement) dsql_free_statement = nullptr;
  decltype(&isc_dsql_sql_info) dsql_sql_info = nullptr;
  // The bounded form of isc_interprete: the same lines, with the buffer size given.
  decltype(&fb_interpret) interpret = nullptr;
};

// One entry of isc_start_multiple's vector; the header no longer declares it.
struct TransactionElement {
  isc_db_handle* database;
  int tpbLength;
  const unsigned char* tpb;
};

// The API of the process's client library. The first successful call loads
// `fileName` (a file name searched the usual way, or a path); later calls
// return that library whatever they name. Fails with "InterBase library
// <file> not found in the path. Please install InterBase to use this
// functionality" when the file cannot be loaded, and with a message naming
// the function when the library lacks one; a failure is not remembered.
const FbClientApi& FbClient(const std::string& fileName);

// True once a library is loaded in this process (its engine may map the
// lock folder's shared memory from then on).
bool FbClientLoaded() noexcept;

// Stops the loaded library's threads and closes what it holds open (the
// engine's lock and trace files among them). Runs at exit() by itself once
// the library is loaded; a process that leaves with _exit calls it first.
// Does nothing when no library is loaded or it already ran.
void ShutdownFbClient() noexcept;

}  // namespace glossix::service
