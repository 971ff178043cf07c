// Writes and reads a getWordsByGroupId response with many records and sets
// the times and peak memory beside libxml2's own parse and serialize of the
// same document (the floor). Each measurement runs in a child process so its
// peak resident size is its own.
//
//   soap_bench [records...]      default: 10000 100000
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "contract/GlossixServiceIntf.h"
#include "contract/IGlossixSrvc.h"
#include "contract/RecordFields.h"
#include "contract/soap/OPToSoapDomConvert.h"

using namespace glossix;

namespace {

TInvContext ServerResult(int records) {
  TInvContext ctx(server::IGlossixServiceInfo().methods[6]);
  server::TArrayOfExpression words;
  words.reserve(records);
  for (int i = 0; i < records; ++i) {
    auto e = std::make_shared<server::TExpression>();
    e->id = i + 1;
    e->gid = 3;
    e->lang = i % 2 ? "HU" : "EN";
    e->value = "expression \xC5\x91 & <" + std::to_string(i);
    words.push_back(e);
  }
  ctx.Result() = ToValueArray(words);
  return ctx;
}

// `direct`: arrays of records as text and without a tree (the converter's
// default); off, node by node through a document tree.
TOPToSoapDomConvert ServerConverter(bool direct = true) {
  TOPToSoapDomConvert c;
  c.Options = {soSendMultiRefObj, soTryAllSchema, soRootRefNodesToBody};
  c.DirectRecordArrays = direct;
  return c;
}

struct Run {
  double seconds = 0;
  long maxRssKb = 0;
};

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Runs `prepare` then `work` in a child; reports the best CPU time of `work`
// over `repeats` (CPU time, because the machine is shared) and the child's
// peak resident size.
Run Measure(const std::function<void()>& prepare, const std::function<void()>& work, int repeats) {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    prepare();
    double best = 1e9;
    for (int r = 0; r < repeats; ++r) {
      double t0 = CpuSeconds();
      work();
      best = std::min(best, CpuSeconds() - t0);
    }
    if (write(fds[1], &best, sizeof best) != sizeof best) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  Run run;
  if (read(fds[0], &run.seconds, sizeof run.seconds) != sizeof run.seconds) run.seconds = -1;
  close(fds[0]);
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  run.maxRssKb = usage.ru_maxrss;
  return run;
}

void Report(const char* what, const Run& ours, const Run& floor, const Run& base) {
  std::printf("  %-22s ours %8.1f ms %8ld KiB   libxml2 %8.1f ms %8ld KiB   time x%.2f   memory above base x%.2f\n",
              what, ours.seconds * 1000, ours.maxRssKb - base.maxRssKb, floor.seconds * 1000,
              floor.maxRssKb - base.maxRssKb, ours.seconds / floor.seconds,
              double(ours.maxRssKb - base.maxRssKb) / double(std::max(1L, floor.maxRssKb - base.maxRssKb)));
}

}  // namespace

int main(int argc, char** argv) {
  server::RegisterGlossixServiceIntf();
  client::RegisterIGlossixSrvc();
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10000, 100000};
  const int repeats = 3;

  for (int records : sizes) {
    TInvContext result = ServerResult(records);
    const std::string bytes = ServerConverter().WriteResponse(server::IGlossixServiceInfo(), 6, result);
    std::printf("getWordsByGroupId response, %d records, %zu bytes (best of %d; memory = peak RSS above a child "
                "that holds only the input)\n",
                records, bytes.size(), repeats);

    // Writing: ours = build + serialize from the values; floor = libxml2 serializing the parsed tree.
    Run writeBase = Measure([&] { ServerResult(records); }, [] {}, 1);
    Run writeOurs = Measure([] {}, [&] {
      TInvContext ctx = ServerResult(records);
      std::string out = ServerConverter().WriteResponse(server::IGlossixServiceInfo(), 6, ctx);
      if (out.size() != bytes.size()) std::abort();
    }, 1);
    Run writeOursTimed = Measure([] {}, [&] {
      std::string out = ServerConverter().WriteResponse(server::IGlossixServiceInfo(), 6, result);
    }, repeats);
    writeOurs.seconds = writeOursTimed.seconds;
    xmlDocPtr parsed = nullptr;
    Run writeFloor = Measure([&] { parsed = xmlReadMemory(bytes.data(), int(bytes.size()), nullptr, nullptr, 0); },
                             [&] {
                               xmlChar* mem = nullptr;
                               int size = 0;
                               xmlDocDumpMemory(parsed, &mem, &size);
                               xmlFree(mem);
                             },
                             repeats);
    Run parseOnly = Measure([] {}, [&] { xmlFreeDoc(xmlReadMemory(bytes.data(), int(bytes.size()), nullptr, nullptr, 0)); }, 1);
    // The floor's memory: the parsed tree plus the dumped text.
    writeFloor.maxRssKb = std::max(writeFloor.maxRssKb, parseOnly.maxRssKb);
    Report("write vs serialize", writeOurs, writeFloor, writeBase);
    Run writeNodes = Measure([] {}, [&] {
      std::string out = ServerConverter(false).WriteResponse(server::IGlossixServiceInfo(), 6, result);
      if (out != bytes) std::abort();  // the same bytes either way
    }, repeats);
    Report("write, node by node", writeNodes, writeFloor, writeBase);
    // libxml2 making the same tree (by parsing) and writing it.
    Run treeFloor = Measure([] {}, [&] {
      xmlDocPtr doc = xmlReadMemory(bytes.data(), int(bytes.size()), nullptr, nullptr, 0);
      xmlChar* mem = nullptr;
      int size = 0;
      xmlDocDumpMemory(doc, &mem, &size);
      xmlFree(mem);
      xmlFreeDoc(doc);
    }, repeats);
    Report("write vs parse+serial.", writeOurs, treeFloor, writeBase);

    // Reading: ours = parse + decode into records; floor = libxml2 parsing alone.
    Run readBase = Measure([] {}, [] {}, 1);
    Run readOurs = Measure([] {}, [&] {
      TOPToSoapDomConvert client;
      TInvContext ctx(client::IGlossixServiceInfo().methods[client::opGetWordsByGroupId]);
      client.ReadResponse(bytes, client::IGlossixServiceInfo(), client::opGetWordsByGroupId, ctx);
      if (std::get<ValueArray>(ctx.Result()).size() != size_t(records)) std::abort();
    }, repeats);
    Run readFloor = Measure([] {}, [&] {
      xmlDocPtr doc = xmlReadMemory(bytes.data(), int(bytes.size()), nullptr, nullptr, 0);
      xmlFreeDoc(doc);
    }, repeats);
    Report("read vs parse", readOurs, readFloor, readBase);
    Run readTree = Measure([] {}, [&] {
      TOPToSoapDomConvert client;
      client.DirectRecordArrays = false;
      TInvContext ctx(client::IGlossixServiceInfo().methods[client::opGetWordsByGroupId]);
      client.ReadResponse(bytes, client::IGlossixServiceInfo(), client::opGetWordsByGroupId, ctx);
      if (std::get<ValueArray>(ctx.Result()).size() != size_t(records)) std::abort();
    }, repeats);
    Report("read through a tree", readTree, readFloor, readBase);
  }
  return 0;
}
