// The two layouts of an import file, told apart by the header line (names
// compared without regard to case, in any order): rows "id,group,lang,expression"
// (the layout export writes) and pairs "hungarian,english,group" (each pair
// one expression in both languages). Reading checks each record on its own;
// what the dictionary holds is the import plan's concern.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/cli/TableFile.h"

namespace glossix::cli {

enum class FileLayout { kRows, kPairs };

// How a file's bytes are read: UTF-8 (the default), or ISO 8859-1, each byte
// the character of its value, for files written in Latin-1 on purpose.
enum class FileEncoding { kUtf8, kLatin1 };

// One record of the rows layout. Texts are UTF-8 as in the file.
struct RowEntry {
  int line = 0;
  std::optional<int32_t> id;  // empty: the server gives a new one
  std::string group;          // a group's name or number
  std::string lang;           // "HU" or "EN"
  std::string expression;
};

// One record of the pairs layout.
struct PairEntry {
  int line = 0;
  std::string hungarian;
  std::string english;
  std::string group;
};

struct ImportFile {
  TableFormat format = TableFormat::kCsv;
  FileLayout layout = FileLayout::kRows;
  int records = 0;  // data records and malformed ones: the lines to account for
  std::vector<RowEntry> rows;
  std::vector<PairEntry> pairs;
  std::vector<LineError> errors;  // records that cannot be used, in line order
};

// The language code for `text` ("hu", " EN" ...), or none when it names
// neither language.
std::optional<std::string> NormalizeLang(std::string_view text);

// Reads a whole file. `format` none: sniffed from the first line. Raises
// CommandError(kExitUsage) when the file has no header or its header names
// neither layout ("line 1: ..."); every other fault is a LineError and the
// other records are kept. A record that holds a NUL byte, or (read as UTF-8)
// a byte that is not UTF-8, is such a fault: its text would not be stored as
// the file has it.
ImportFile ReadImportFile(std::string_view bytes, std::optional<TableFormat> format,
                          FileEncoding encoding = FileEncoding::kUtf8);


}  // namespace glossix::cli
