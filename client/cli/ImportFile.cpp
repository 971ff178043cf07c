#include "client/cli/ImportFile.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "client/cli/ExitStatus.h"

namespace glossix::cli {

namespace {

constexpr std::array<const char*, 4> kRowColumns = {"id", "group", "lang", "expression"};
constexpr std::array<const char*, 3> kPairColumns = {"hungarian", "english", "group"};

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

std::optional<int32_t> ParseId(std::string_view text) {
  int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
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

ImportFile ReadImportFile(std::string_view bytes, std::optional<TableFormat> format) {
  ImportFile file;
  file.format = format ? *format : SniffFormat(bytes);
  TableContent table = ReadTable(bytes, file.format);
  if (table.records.empty() || (!table.errors.empty() && table.errors.front().line <= table.records.front().line))
    throw CommandError(kExitUsage, "line 1: the file has no header line (id,group,lang,expression or "
                                   "hungarian,english,group)");
  const TableRecord& header = table.records.front();
  const auto rowColumns = MatchHeader(header.fields, kRowColumns);
  const auto pairColumns = MatchHeader(header.fields, kPairColumns);
  if (!rowColumns && !pairColumns)
    throw CommandError(kExitUsage, "line " + std::to_string(header.line) + ": the header \"" +
                                       Joined(header.fields) + "\" names neither layout (" + FormatName(file.format) +
                                       ": id,group,lang,expression or hungarian,english,group)");
  file.layout = rowColumns ? FileLayout::kRows : FileLayout::kPairs;
  const size_t width = header.fields.size();

  std::vector<LineError> errors = std::move(table.errors);
  for (size_t r = 1; r < table.records.size(); ++r) {
    const TableRecord& record = table.records[r];
    const auto fail = [&](const std::string& reason) { errors.push_back({record.line, reason}); };
    if (record.fields.size() != width) {
      fail("expected " + std::to_string(width) + " fields, found " + std::to_string(record.fields.size()));
      continue;
    }
    if (rowColumns) {
      const auto& at = *rowColumns;
      RowEntry row{record.line, std::nullopt, record.fields[at[1]], "", record.fields[at[3]]};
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
  std::stable_sort(errors.begin(), errors.end(),
                   [](const LineError& a, const LineError& b) { return a.line < b.line; });
  file.errors = std::move(errors);
  file.records = static_cast<int>(file.rows.size() + file.pairs.size() + file.errors.size());
  return file;
}


}  // namespace glossix::cli
