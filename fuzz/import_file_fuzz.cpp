// Fuzz target: the import file reader of the command-line client. Any bytes,
// read as CSV and as TSV, give records whose lines ascend, or a usage error
// for the header; every record written back with the writer reads back with
// the same fields and the same verdict on whether it is UTF-8 text; every
// text that the reader accepts (read as UTF-8 or as Latin-1) is stored as it
// reads, without a NUL; planning the file against a small dictionary never
// fails.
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
#include "client/cli/TerminalText.h"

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

// The service stores a text as the file has it when it is UTF-8 without a NUL.
void CheckAcceptedTexts(const ImportFile& file) {
  const auto check = [](const std::string& text) {
    if (text.find('\0') != std::string::npos || StoredFormOf(text) != text)
      Fail("an accepted text would not be stored as read");
  };
  for (const RowEntry& row : file.rows) {
    check(row.group);
    check(row.expression);
  }
  for (const PairEntry& pair : file.pairs) {
    check(pair.hungarian);
    check(pair.english);
    check(pair.group);
  }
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
  for (size_t i = 0; i < table.records.size(); ++i) {
    if (again.records[i].fields != table.records[i].fields) Fail("written fields differ when read back");
    if (again.records[i].fault.has_value() != table.records[i].fault.has_value())
      Fail("a written record reads back as text where it was none, or the other way round");
  }

  for (FileEncoding encoding : {FileEncoding::kUtf8, FileEncoding::kLatin1}) {
    try {
      const ImportFile file = ReadImportFile(bytes, format, encoding);
      CheckAcceptedTexts(file);
      for (bool update : {false, true}) PlanImport(file, SmallDictionary(), update);
      MissingGroups(file, SmallDictionary());
    } catch (const CommandError& e) {
      if (e.Status() != kExitUsage) Fail("a file error that is not a usage error");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckFormat(bytes, TableFormat::kCsv);
  CheckFormat(bytes, TableFormat::kTsv);
  return 0;
}
