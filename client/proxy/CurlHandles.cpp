/*
 * Helpers behind libcurl's handle owners: header lists grown in place, and easy handles made after
 * one global setup.
 */
#include "client/proxy/CurlHandles.h"

#include <mutex>
#include <new>

namespace glossix::client::detail {

void AppendHeader(CurlHeaderList& list, const char* line) {
  curl_slist* grown = curl_slist_append(list.get(), line);
  if (grown == nullptr) throw std::bad_alloc();
  (void)list.release();  // the appended list starts with the same node
  list.reset(grown);
}

CurlEasy NewCurlEasy() {
  static std::once_flag once;
  // call_once runs the global setup a single time, even when several threads make their first
  // handle at once.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  return CurlEasy(curl_easy_init());
}

}  // namespace glossix::client::detail
