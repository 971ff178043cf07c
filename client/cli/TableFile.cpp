#include "client/cli/TableFile.h"

#include <csv.h>

#include <memory>
#include <optional>

namespace glossix::cli {

namespace {

// Blanks are data in RFC 4180: libcsv trims spaces and tabs around unquoted
// fields unless told that nothing is a space.
int NoSpace(unsigned char) { return 0; }

// Owns one initialised libcsv parser.
class CsvParser {
 public:
  explicit CsvParser(TableFormat format) : format_(format) { Init(); }
  ~CsvParser() { csv_free(&parser_); }
  CsvParser(const CsvParser&) = delete;
  CsvParser& operator=(const CsvParser&) = delete;

  csv_parser* get() { return &parser_; }
  // Back to the state of a new parser (after an error, libcsv refuses more input).
  void Reset() {
    csv_free(&parser_);
    Init();
  }

 private:
  void Init() {
    csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI);
    csv_set_space_func(&parser_, NoSpace);
    if (format_ == TableFormat::kTsv) csv_set_delim(&parser_, CSV_TAB);
  }

  TableFormat format_;
  csv_parser parser_{};
};

struct ReadState {
  TableContent content;
  TableRecord current;
  bool inRecord = false;
};

void OnField(void* data, size_t length, void* state) {
  static_cast<ReadState*>(state)->current.fields.emplace_back(static_cast<const char*>(data), length);
}

void OnRecordEnd(int, void* state) {
  auto* s = static_cast<ReadState*>(state);
  s->content.records.push_back(std::move(s->current));
  s->current = TableRecord{};
  s->inRecord = false;
}

constexpr const char* kMalformed =
    "malformed record: a quote inside an unquoted field, or text after a closing quote";
constexpr const char* kUnclosed = "malformed record: a quoted field is never closed";

// The end of the line that starts at `begin`: after its LF, after a CR that
// no LF follows, or the end of the text.
size_t LineEnd(std::string_view text, size_t begin) {
  for (size_t i = begin; i < text.size(); ++i) {
    if (text[i] == '\n') return i + 1;
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return i + 1;
  }
  return text.size();
}

bool IsLineBreakOnly(std::string_view line) { return line.find_first_not_of("\r\n") == std::string_view::npos; }

bool IsContinuation(std::string_view text, size_t at, unsigned char low = 0x80, unsigned char high = 0xBF) {
  if (at >= text.size()) return false;
  const auto byte = static_cast<unsigned char>(text[at]);
  return byte >= low && byte <= high;
}

// The length of the well-formed UTF-8 sequence at `at` (RFC 3629, table 3-7
// of Unicode), or 0 when none starts there. A NUL is no text here: it cuts
// the C strings that a text meets on its way to the database.
size_t SequenceLength(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead == 0) return 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return IsContinuation(text, at + 1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;  // not overlong
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;  // no surrogate halves
    return IsContinuation(text, at + 1, low, high) && IsContinuation(text, at + 2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;   // not overlong
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;  // up to U+10FFFF
    return IsContinuation(text, at + 1, low, high) && IsContinuation(text, at + 2) && IsContinuation(text, at + 3)
               ? 4
               : 0;
  }
  return 0;
}

// The first byte of `text` (one line, numbered `line`) that is not text.
std::optional<TextFault> FirstFault(std::string_view text, int line) {
  int column = 1;
  for (size_t at = 0; at < text.size(); ++column) {
    const size_t length = SequenceLength(text, at);
    if (length == 0) return TextFault{line, column, static_cast<unsigned char>(text[at])};
    at += length;
  }
  return std::nullopt;
}

}  // namespace

const char* FormatName(TableFormat format) { return format == TableFormat::kTsv ? "tsv" : "csv"; }

TableFormat SniffFormat(std::string_view bytes) {
  const std::string_view first = bytes.substr(0, bytes.find_first_of("\r\n"));
  return first.find('\t') != std::string_view::npos ? TableFormat::kTsv : TableFormat::kCsv;
}

TableContent ReadTable(std::string_view bytes, TableFormat format) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  CsvParser parser(format);
  ReadState state;
  // Fed one line at a time, so that every record knows the line it starts on.
  int line = 0;
  for (size_t begin = 0; begin < bytes.size();) {
    const size_t end = LineEnd(bytes, begin);
    const std::string_view text = bytes.substr(begin, end - begin);
    begin = end;
    ++line;
    if (!state.inRecord) {
      if (IsLineBreakOnly(text)) continue;
      state.inRecord = true;
      state.current.line = line;
    }
    if (!state.current.fault) state.current.fault = FirstFault(text, line);
    if (csv_parse(parser.get(), text.data(), text.size(), OnField, OnRecordEnd, &state) != text.size()) {
      state.content.errors.push_back({state.current.line, kMalformed});
      state.current = TableRecord{};
      state.inRecord = false;
      parser.Reset();
    }
  }
  if (csv_fini(parser.get(), OnField, OnRecordEnd, &state) != 0 || csv_error(parser.get()) != CSV_SUCCESS) {
    state.content.errors.push_back({state.current.line, kUnclosed});
  }
  return std::move(state.content);
}

std::string ForSpreadsheet(std::string field) {
  if (!field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos)
    field.insert(0, 1, '\'');
  return field;
}

std::string EscapeListField(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (char c : field) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out;
}

void AppendRecord(std::string& out, const std::vector<std::string>& fields, TableFormat format) {
  const char delimiter = format == TableFormat::kTsv ? '\t' : ',';
  const char special[] = {delimiter, '"', '\r', '\n', '\0'};
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += delimiter;
    const std::string& field = fields[i];
    // A leading byte order mark would be dropped as the file's own when read
    // back, and a record of one empty field would read as a blank line.
    const bool plain = field.find_first_of(special) == std::string::npos && field.rfind("\xEF\xBB\xBF", 0) != 0 &&
                       !(fields.size() == 1 && field.empty());
    if (plain) {
      out += field;
      continue;
    }
    const size_t size = csv_write(nullptr, 0, field.data(), field.size());
    const size_t at = out.size();
    out.resize(at + size);
    csv_write(out.data() + at, size, field.data(), field.size());
  }
  out += format == TableFormat::kTsv ? "\n" : "\r\n";
}

}  // namespace glossix::cli
