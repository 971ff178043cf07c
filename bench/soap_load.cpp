// A counted load for bench/fastcgi_bench.sh: COUNT calls of one operation of
// the dictionary, one after another over one keep-alive connection, with the
// same arguments as bench/soap_call.lua (deleteWord counts its id up from
// FIRST_ID when given). Checks every answer and prints "failures N".
//
//   soap_load URL OPERATION COUNT [FIRST_ID]
#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// Builds one SOAP-encoded argument element with its xsi:type and places the value in it as given,
// so Int("id", 5) gives <id xsi:type="xsd:int">5</id>; Str does the same with xsd:string.
std::string Int(const char* name, long long value) {
  return std::string("<") + name + " xsi:type=\"xsd:int\">" + std::to_string(value) + "</" + name + ">";
}
std::string Str(const char* name, const std::string& value) {
  return std::string("<") + name + " xsi:type=\"xsd:string\">" + value + "</" + name + ">";
}

// Wraps the arguments in a body element named after the operation, in the same urn namespace that
// the SOAPAction header names, so the server can match the call by either.
std::string Envelope(const std::string& operation, const std::string& arguments) {
  return "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
         "<SOAP-ENV:Body><NS1:" + operation + " xmlns:NS1=\"urn:GlossixServiceIntf-IGlossixService\">" + arguments +
         "</NS1:" + operation + "></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// libcurl write callback: it appends each chunk of the reply to the std::string given as
// WRITEDATA. Returning size * count tells libcurl that every byte was taken; any other number
// would end the transfer with an error.
size_t Collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s URL OPERATION COUNT [FIRST_ID]\n", argv[0]);
    return 2;
  }
  const std::string url = argv[1], operation = argv[2];
  const long count = std::atol(argv[3]);
  // With any fifth argument, every call sends an id that counts up plus lang EN, instead of the
  // fixed arguments from the table.
  const bool counting = argc > 4;
  long long nextId = counting ? std::atoll(argv[4]) : 0;
  const std::map<std::string, std::string> arguments = {
      {"addGroup", Str("name", "bench")},
      {"modifyGroup", Int("id", 1) + Str("name", "\xC3\x81llatok")},
      {"addExpression", Int("id", -1) + Str("lang", "EN") + Int("gid", 99) + Str("expression", "bench")},
      {"modifyExpression", Int("id", 1) + Str("lang", "HU") + Int("gid", 1) + Str("expression", "kutya")},
      {"getGroups", ""},
      {"getWordById", Int("id", 5) + Str("lang", "HU")},
      {"getWordsByGroupId", Int("gid", 1) + Str("lang", "HU")},
      {"deleteWord", Int("id", 1000000000) + Str("lang", "HU")},
  };
  // The operation must be in the table even when counting, because the lookup is made for every
  // run.
  auto found = arguments.find(operation);
  if (found == arguments.end()) {
    std::fprintf(stderr, "unknown operation %s\n", operation.c_str());
    return 2;
  }
  // A counted deleteWord must answer boolean true; any other operation only has to name its
  // response element, for example getGroupsResponse.
  const std::string expect = operation == "deleteWord" && counting ? "<return xsi:type=\"xsd:boolean\">true"
                                                                   : operation + "Response";
  // One easy handle serves all calls, so libcurl can keep the connection open between them; the
  // header list must outlive every perform and is freed only after the loop.
  CURL* curl = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/xml");
  const std::string action = "SOAPAction: \"urn:GlossixServiceIntf-IGlossixService#" + operation + "\"";
  headers = curl_slist_append(headers, action.c_str());
  std::string body, answer;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  long failures = 0;
  for (long i = 0; i < count; ++i) {
    // Counted ids run FIRST_ID, FIRST_ID+1 and so on; FIRST_ID 100 with COUNT 3 sends 100, 101 and
    // 102.
    body = counting ? Envelope(operation, Int("id", nextId++) + Str("lang", "EN"))
                    : Envelope(operation, found->second);
    // libcurl does not copy POSTFIELDS, so body must stay unchanged until the perform below has
    // finished.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    // Cleared so that the check below sees only this call's reply.
    answer.clear();
    long status = 0;
    // When the transfer fails, status stays 0 and the call counts as a failure.
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200 || answer.find(expect) == std::string::npos) ++failures;
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  // The exit status is 0 even when calls failed; the caller reads the failures line.
  std::printf("failures %ld\n", failures);
  return 0;
}
