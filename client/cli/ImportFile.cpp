/*
 * Turns an import file's bytes into checked row or pair entries. Latin-1 input is converted first,
 * then the format is sniffed and ReadTable splits the text into records. The header picks the
 * layout, and every later record is checked on its own. Only a missing or unusable header raises
 * CommandError. Every other fault becomes a LineError for its line, and the kept entries, the
 * errors and their total go to the import plan.
 */
#include "client/cli/ImportFile.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "client/cli/ExitStatus.h"

namespace glossix::cli {

namespace {

constexpr std::array<const char*, 4> kRowColumns = {"id", "group", "lang", "expression"};
constexpr std::array<const char*, 3> kPairColumns = {"hungarian", "english", "group"};

// Lowers ASCII only, leaving bytes of UTF-8 sequences as they are, so header matching ignores case
// only for A to Z.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

std::string Trim(std::string_view text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return "";
  return std::string(text.substr(begin, text.find_last_not_of(" \t") - begin + 1));
}

// For each of `columns`, its position in `header`; none when the header's
// names are not exactly these (each once).
template <size_t N>
std::optional<std::array<size_t, N>> MatchHeader(const std::vector<std::string>& header,
                                                 const std::array<const char*, N>& columns) {
  // The size must equal N and every column name must be found, so a header with a duplicate name
  // lacks some other name and fails. For example, "id,id,lang,expression" has no "group".
  if (header.size() != N) return std::nullopt;
  std::array<size_t, N> at{};
  for (size_t c = 0; c < N; ++c) {
    auto found = std::find_if(header.begin(), header.end(),
                              [&](const std::string& name) { return Lower(Trim(name)) == columns[c]; });
    if (found == header.end()) return std::nullopt;
    at[c] = static_cast<size_t>(found - header.begin());
  }
  return at;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
  return text;
}

// Each byte the character of its value, in UTF-8.
std::string Utf8FromLatin1(std::string_view bytes) {
  std::string utf8;
  utf8.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      // This is the two-byte form. Byte 0xE9 gives 0xC0|(0xE9>>6) = 0xC3 and then 0x80|(0xE9&0x3F)
      // = 0xA9.
      utf8 += static_cast<char>(0xC0 | (byte >> 6));
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

// "the text holds a NUL byte at column 3", "... is not valid UTF-8 (byte 0xE9
// at line 5, column 1)": the line only when it is not the record's first.
std::string FaultText(const std::string& subject, const TextFault& fault, int recordLine) {
  const std::string where = (fault.line != recordLine ? "line " + std::to_string(fault.line) + ", " : "") + "column " +
                            std::to_string(fault.column);
  if (fault.byte == 0) return subject + " holds a NUL byte at " + where;
  constexpr char kHex[] = "0123456789ABCDEF";
  // The byte is written as two uppercase hex digits, high nibble then low, so 0xE9 gives "E9". A
  // zero byte already took the NUL wording above.
  return subject + " is not valid UTF-8 (byte 0x" + kHex[fault.byte >> 4] + kHex[fault.byte & 0xF] + " at " + where +
         ")";
}

std::optional<int32_t> ParseId(std::string_view text) {
  int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must parse, so " 5", "5 " and "+5" give none and callers trim first. Negative
  // values are refused.
  if (ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string> NormalizeLang(std::string_view text) {
  const std::string lang = Lower(Trim(text));
  if (lang == "hu") return "HU";
  if (lang == "en") return "EN";
  return std::nullopt;
}

ImportFile ReadImportFile(std::string_view bytes, std::optional<TableFormat> format, FileEncoding encoding) {
  std::string converted;
  if (encoding == FileEncoding::kLatin1) {
    converted = Utf8FromLatin1(bytes);
    // From here on, bytes views the converted string, which lives to the end of this function.
    bytes = converted;
  }
  ImportFile file;
  file.format = format ? *format : SniffFormat(bytes);
  TableContent table = ReadTable(bytes, file.format);
  // Also fails when ReadTable's first error lies on or before the first record's line, so a broken
  // first line is never taken for data.
  if (table.records.empty() || (!table.errors.empty() && table.errors.front().line <= table.records.front().line))
    throw CommandError(kExitUsage, "line 1: the file has no header line (id,group,lang,expression or "
                                   "hungarian,english,group)");
  const TableRecord& header = table.records.front();
  // Column names are ASCII: such a header names neither layout in any encoding.
  if (header.fault)
    throw CommandError(kExitUsage, "line " + std::to_string(header.line) + ": " +
                                       FaultText("the header line", *header.fault, header.line));
  const auto rowColumns = MatchHeader(header.fields, kRowColumns);
  const auto pairColumns = MatchHeader(header.fields, kPairColumns);
  if (!rowColumns && !pairColumns)
    throw CommandError(kExitUsage, "line " + std::to_string(header.line) + ": the header \"" +
                                       Joined(header.fields) + "\" names neither layout (" + FormatName(file.format) +
                                       ": id,group,lang,expression or hungarian,english,group)");
  // A header can match at most one layout, because the rows layout needs 4 fields and the pairs
  // layout needs 3.
  file.layout = rowColumns ? FileLayout::kRows : FileLayout::kPairs;
  const size_t width = header.fields.size();

  std::vector<LineError> errors = std::move(table.errors);
  for (size_t r = 1; r < table.records.size(); ++r) {
    const TableRecord& record = table.records[r];
    const auto fail = [&](const std::string& reason) { errors.push_back({record.line, reason}); };
    if (record.fault) {
      // A non-zero bad byte means invalid UTF-8, so the hint to read the file as Latin-1 is added.
      // A NUL gets no hint because it stays a fault in either encoding.
      fail(FaultText("the text", *record.fault, record.line) +
           (record.fault->byte != 0 ? "; use --encoding latin1 for a Latin-1 file" : ""));
      continue;
    }
    if (record.fields.size() != width) {
      fail("expected " + std::to_string(width) + " fields, found " + std::to_string(record.fields.size()));
      continue;
    }
    if (rowColumns) {
      const auto& at = *rowColumns;
      RowEntry row{record.line, std::nullopt, record.fields[at[1]], "", record.fields[at[3]]};
      // An id that trims to empty leaves row.id unset, so the server assigns a new one.
      const std::string id = Trim(record.fields[at[0]]);
      if (!id.empty()) {
        row.id = ParseId(id);
        if (!row.id) {
          fail("the id \"" + record.fields[at[0]] + "\" is not a number from 0 to 2147483647");
          continue;
        }
      }
      const auto lang = NormalizeLang(record.fields[at[2]]);
      if (!lang) {
        fail("the language \"" + record.fields[at[2]] + "\" is neither HU nor EN");
        continue;
      }
      row.lang = *lang;
      if (Trim(row.group).empty()) {
        fail("the group is empty");
        continue;
      }
      file.rows.push_back(std::move(row));
    } else {
      const auto& at = *pairColumns;
      PairEntry pair{record.line, record.fields[at[0]], record.fields[at[1]], record.fields[at[2]]};
      // Pair texts are checked without trimming, so only a truly empty field is refused. The
      // group, by contrast, must hold more than blanks.
      if (pair.hungarian.empty() || pair.english.empty()) {
        fail(pair.hungarian.empty() ? "the Hungarian text is empty" : "the English text is empty");
        continue;
      }
      if (Trim(pair.group).empty()) {
        fail("the group is empty");
        continue;
      }
      file.pairs.push_back(std::move(pair));
    }
  }
  // The sort is stable, so ReadTable's errors stay ahead of record errors on the same line.
  std::stable_sort(errors.begin(), errors.end(),
                   [](const LineError& a, const LineError& b) { return a.line < b.line; });
  file.errors = std::move(errors);
  // Each data record lands in exactly one of rows, pairs or errors, and ReadTable's own errors are
  // counted alongside them.
  file.records = static_cast<int>(file.rows.size() + file.pairs.size() + file.errors.size());
  return file;
}


}  // namespace glossix::cli
