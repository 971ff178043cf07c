// Reading and writing the import/export files: RFC 4180 records (quoted
// fields may hold delimiters, quotes and line breaks) with a comma (CSV) or a
// tab (TSV) between fields, over libcsv in strict mode. Fields are bytes,
// taken exactly as written: no blanks are trimmed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glossix::cli {

enum class TableFormat { kCsv, kTsv };

// "csv" or "tsv".
const char* FormatName(TableFormat format);

// A byte that is no part of UTF-8 text: a NUL, or a byte that does not
// belong to a well-formed UTF-8 sequence (RFC 3629: no overlong forms, no
// surrogate halves, nothing above U+10FFFF), where a sequence starts.
struct TextFault {
  int line = 0;    // the line it is on
  int column = 0;  // 1-based, in characters: the valid sequences before it, plus one
  unsigned char byte = 0;
};

// One record with the line on which it starts (1-based, counting line feeds
// and lone carriage returns, also those inside quoted fields).
struct TableRecord {
  int line = 0;
  std::vector<std::string> fields;
  std::optional<TextFault> fault;  // the record's first byte that is not text, if any
};

// A line that could not be read or used, with the reason.
struct LineError {
  int line = 0;
  std::string reason;
};

struct TableContent {
  std::vector<TableRecord> records;  // in file order; blank lines give none
  std::vector<LineError> errors;     // malformed records, in file order
};

// The format a file's first line implies: a tab before the first line break
// means TSV, anything else CSV.
TableFormat SniffFormat(std::string_view bytes);

// Splits `bytes` into records. A UTF-8 byte order mark at the start is
// dropped. A malformed record (a quote inside an unquoted field, text after a
// closing quote, a quoted field never closed) is reported in `errors` with
// the line it starts on, and reading goes on with the next line. A record
// that holds a byte that is not text keeps its fields and notes the first
// such byte in `fault`: what to make of it is the caller's choice.
TableContent ReadTable(std::string_view bytes, TableFormat format);

// `field` for a file that a spreadsheet opens: a field that starts with =,
// +, -, @, a tab or a carriage return gets an apostrophe in front, so that
// the spreadsheet shows it as text instead of running it as a formula.
std::string ForSpreadsheet(std::string field);

// `field` for one line of `glossix list`: a tab, line feed, carriage return
// and backslash become \t, \n, \r and \\, so that a row stays one line of
// tab-separated fields and reads back exactly.
std::string EscapeListField(std::string_view field);

// Appends one record: fields quoted only when they hold the delimiter, a
// quote or a line break (or start with a byte order mark, or are the only
// and empty field), quotes doubled; the record ends with CR LF (CSV, as
// RFC 4180 writes it) or LF (TSV).
void AppendRecord(std::string& out, const std::vector<std::string>& fields, TableFormat format);

}  // namespace glossix::cli
