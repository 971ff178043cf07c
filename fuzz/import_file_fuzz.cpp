// Fuzz target: the import file reader of the command-line client. Any bytes,
// read as CSV and as TSV, give records whose lines ascend, or a usage error
// for the header; every record written back with the writer reads back with
// the same fields; planning the file against a small dictionary never fails.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/cli/Dictionary.h"
#include "client/cli/ExitStatus.h"
#include "client/cli/ImportFile.h"
#include "client/cli/ImportPlan.h"
#include "client/cli/TableFile.h"

namespace {

using namespace glossix::cli;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

Dictionary SmallDictionary() {
  Dictionary d;
  d.AddGroup({1, "Állatok"});
  d.AddGroup({2, "2"});
  d.AddGroup({3, "Dup"});
  d.AddGroup({4, "Dup"});
  d.AddRow({1, 1, "HU", "kutya", 0});
  d.AddRow({1, 1, "EN", "dog", 0});
  d.AddRow({2, 2, "HU", "kenyér", 0});
  return d;
}

void CheckFormat(std::string_view bytes, TableFormat format) {
  const TableContent table = ReadTable(bytes, format);
  int last = 0;
  for (const TableRecord& record : table.records) {
    if (record.line <= last) Fail("record lines do not ascend");
    last = record.line;
  }
  std::string written;
  for (const TableRecord& record : table.records) AppendRecord(written, record.fields, format);
  const TableContent again = ReadTable(written, format);
  if (!again.errors.empty() || again.records.size() != table.records.size()) Fail("written records do not read back");
  for (size_t i = 0; i < table.records.size(); ++i)
    if (again.records[i].fields != table.records[i].fields) Fail("written fields differ when read back");

  try {
    const ImportFile file = ReadImportFile(bytes, format);
    for (bool update : {false, true}) PlanImport(file, SmallDictionary(), update);
    MissingGroups(file, SmallDictionary());
  } catch (const CommandError& e) {
    if (e.Status() != kExitUsage) Fail("a file error that is not a usage error");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckFormat(bytes, TableFormat::kCsv);
  CheckFormat(bytes, TableFormat::kTsv);
  return 0;
}
