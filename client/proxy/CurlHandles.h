// Internal to the HTTP transport: move-only owners of libcurl's handles.
// Only the transport's .cpp files include this header.
#pragma once

#include <curl/curl.h>

#include <memory>

namespace glossix::client::detail {

struct CurlEasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
// One easy handle: its connection cache keeps the connection alive between
// transfers; releasing it closes the connection.
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

struct CurlHeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlHeaderList = std::unique_ptr<curl_slist, CurlHeaderListDeleter>;

// Appends `line` to `list`; raises std::bad_alloc when libcurl cannot.
void AppendHeader(CurlHeaderList& list, const char* line);

// A new easy handle after initialising libcurl once per process; empty on failure.
CurlEasy NewCurlEasy();

}  // namespace glossix::client::detail
