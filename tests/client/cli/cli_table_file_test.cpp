// The import/export files without a server: RFC 4180 records with the line
// each starts on, malformed records reported while the rest is read, the
// writer's quoting read back unchanged, the two layouts told apart by their
// header, bytes that are not UTF-8 text failing their line (or read as
// Latin-1 when asked), and fields made safe for spreadsheets.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "client/cli/ExitStatus.h"
#include "client/cli/ImportFile.h"
#include "client/cli/TableFile.h"

namespace glossix::cli {
namespace {

using Fields = std::vector<std::string>;
using namespace std::string_literals;

// One table-driven case: the raw bytes handed to ReadTable, the format to read them as, the
// records expected with the line each starts on, and the lines expected in content.errors, which
// are empty when every record parses.
struct ReadCase {
  const char* name;
  std::string bytes;
  TableFormat format;
  std::vector<std::pair<int, Fields>> records;  // line, fields
  std::vector<int> errorLines;
};

// gtest finds this PrintTo by argument-dependent lookup and uses it in failure output, so a
// failing case is shown by its name and not as a dump of its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadTableTest : public testing::TestWithParam<ReadCase> {};

// Both the records and the errors are flattened to plain pairs and ints, so one EXPECT_EQ compares
// each whole list and a mismatch prints every entry at once.
TEST_P(ReadTableTest, GivesRecordsWithTheirLines) {
  const ReadCase& c = GetParam();
  const TableContent content = ReadTable(c.bytes, c.format);
  std::vector<std::pair<int, Fields>> records;
  for (const TableRecord& r : content.records) records.emplace_back(r.line, r.fields);
  EXPECT_EQ(records, c.records);
  std::vector<int> errorLines;
  for (const LineError& e : content.errors) errorLines.push_back(e.line);
  EXPECT_EQ(errorLines, c.errorLines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadTableTest,
    testing::Values(
        ReadCase{"Plain", "a,b\nc,d\n", TableFormat::kCsv, {{1, {"a", "b"}}, {2, {"c", "d"}}}, {}},
        ReadCase{"NoFinalLineBreak", "a,b\nc,d", TableFormat::kCsv, {{1, {"a", "b"}}, {2, {"c", "d"}}}, {}},
        ReadCase{"CrLf", "a,b\r\nc,d\r\n", TableFormat::kCsv, {{1, {"a", "b"}}, {2, {"c", "d"}}}, {}},
        ReadCase{"LoneCrEndsALine", "a,b\rc,d\r", TableFormat::kCsv, {{1, {"a", "b"}}, {2, {"c", "d"}}}, {}},
        ReadCase{"QuotedCommaAndLineBreakKeepLaterLinesRight",
                 "h1,h2\n\"x, y\",\"first\nsecond\"\nc,d\n",
                 TableFormat::kCsv,
                 {{1, {"h1", "h2"}}, {2, {"x, y", "first\nsecond"}}, {4, {"c", "d"}}},
                 {}},
        ReadCase{"QuotedCrLfKept", "\"a\r\nb\",c\r\n", TableFormat::kCsv, {{1, {"a\r\nb", "c"}}}, {}},
        ReadCase{"DoubledQuotes", "\"say \"\"hi\"\"\",x\n", TableFormat::kCsv, {{1, {"say \"hi\"", "x"}}}, {}},
        ReadCase{"BlanksAreData", " a , b \n", TableFormat::kCsv, {{1, {" a ", " b "}}}, {}},
        ReadCase{"EmptyFields", ",,\n\"\",x\n", TableFormat::kCsv, {{1, {"", "", ""}}, {2, {"", "x"}}}, {}},
        ReadCase{"BlankLinesSkippedButCounted", "\n\na,b\n\r\n\nc,d\n", TableFormat::kCsv,
                 {{3, {"a", "b"}}, {6, {"c", "d"}}}, {}},
        ReadCase{"ByteOrderMarkDropped", "\xEF\xBB\xBFid,x\n", TableFormat::kCsv, {{1, {"id", "x"}}}, {}},
        ReadCase{"QuoteInsideUnquotedFieldIsReportedAndReadingGoesOn", "a,b\nx\"y,z\nc,d\n", TableFormat::kCsv,
                 {{1, {"a", "b"}}, {3, {"c", "d"}}}, {2}},
        ReadCase{"TextAfterClosingQuote", "a,b\n\"x\"y,z\nc,d\n", TableFormat::kCsv,
                 {{1, {"a", "b"}}, {3, {"c", "d"}}}, {2}},
        ReadCase{"QuotedFieldNeverClosed", "a,b\nc,\"d\ne,f\n", TableFormat::kCsv, {{1, {"a", "b"}}}, {2}},
        ReadCase{"TabsSeparateTsvCommasDoNot", "a\tb,c\t\"q\tq\"\n", TableFormat::kTsv,
                 {{1, {"a", "b,c", "q\tq"}}}, {}},
        ReadCase{"TabsAreDataInCsv", "a\tb,c\n", TableFormat::kCsv, {{1, {"a\tb", "c"}}}, {}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// Columns count characters, not bytes: in ColumnCountsCharacters "ő" (two bytes) and the emoji
// (four bytes) are columns 1 and 2, so 0xE9 is column 3.
struct FaultCase {
  const char* name;
  std::string bytes;
  std::optional<std::tuple<int, int, int>> fault;  // line, column, byte of the first record
};

TEST(TableFile, TheFirstByteThatIsNotUtf8TextIsNotedWithItsPlace) {
  const std::vector<FaultCase> cases = {
      {"AsciiAndUtf8", "kutya,ő € 😀 \xF4\x8F\xBF\xBF\n", std::nullopt},
      {"Nul", "al\0ma,x\n"s, {{1, 3, 0x00}}},
      {"Latin1Letter", "alm\xE1s,pit\xE9\n", {{1, 4, 0xE1}}},
      {"ColumnCountsCharacters", "ő😀\xE9\n", {{1, 3, 0xE9}}},
      {"StrayContinuation", "a\x80\n", {{1, 2, 0x80}}},
      {"Overlong", "\xC0\x80\n", {{1, 1, 0xC0}}},
      {"OverlongThreeBytes", "\xE0\x9F\xBF\n", {{1, 1, 0xE0}}},
      {"SurrogateHalf", "\xED\xA0\x80\n", {{1, 1, 0xED}}},
      {"AboveU10FFFF", "\xF4\x90\x80\x80\n", {{1, 1, 0xF4}}},
      {"CutShortByTheEnd", "x\xE2\x82", {{1, 2, 0xE2}}},
      {"CutShortByALineBreak", "\"x\xE2\x82\n\xAC\"\n", {{1, 3, 0xE2}}},
      {"OnALaterLineOfTheRecord", "\"first\nse\xE9" "cond\",x\n", {{2, 3, 0xE9}}},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TableContent content = ReadTable(c.bytes, TableFormat::kCsv);
    // A fault is not a parse error: the record is still produced and carries the fault, so errors
    // stays empty. ASSERT is used so that front() is never called on an empty list.
    ASSERT_TRUE(content.errors.empty());
    ASSERT_FALSE(content.records.empty());
    const TableRecord& record = content.records.front();
    std::optional<std::tuple<int, int, int>> fault;
    // The fault is copied into a tuple so a single comparison with the case checks the line, the
    // column and the byte together, and nullopt matches a record with no fault.
    if (record.fault) fault = {record.fault->line, record.fault->column, record.fault->byte};
    EXPECT_EQ(fault, c.fault);
  }
}

// Each record is written with AppendRecord in each format and then read back. Together the fields
// hold a comma, quotes, all three kinds of line break, a tab, edge blanks, an empty field and a
// four-byte character. SniffFormat must also name the format the writer used.
TEST(TableFile, WrittenRecordsReadBackUnchanged) {
  const std::vector<Fields> records = {
      {"id", "group", "lang", "expression"},
      {"1", "Állatok", "HU", "kutya"},
      {"2", "with, comma", "EN", "say \"hi\""},
      {"3", "x", "HU", "first\nsecond\r\nthird\rfourth"},
      {"4", "tab\there", "EN", "  blanks kept  "},
      {"5", "", "HU", "\xF0\x9F\x98\x80 emoji"},
  };
  for (TableFormat format : {TableFormat::kCsv, TableFormat::kTsv}) {
    SCOPED_TRACE(FormatName(format));
    std::string bytes;
    for (const Fields& record : records) AppendRecord(bytes, record, format);
    const TableContent content = ReadTable(bytes, format);
    EXPECT_TRUE(content.errors.empty());
    std::vector<Fields> read;
    for (const TableRecord& r : content.records) read.push_back(r.fields);
    EXPECT_EQ(read, records);
    EXPECT_EQ(SniffFormat(bytes), format);
  }
}

// Found by import_file_fuzz: a first field that starts with a byte order mark,
// and a record of one empty field, which unquoted would read as a blank line.
TEST(TableFile, WriterQuotesWhatTheReaderWouldOtherwiseDrop) {
  // The record "after" checks that the quoted empty record does not merge with the one that
  // follows it and is not skipped.
  const std::vector<Fields> records = {{"\xEF\xBB\xBFmark", "x"}, {""}, {"after"}};
  for (TableFormat format : {TableFormat::kCsv, TableFormat::kTsv}) {
    SCOPED_TRACE(FormatName(format));
    std::string bytes;
    for (const Fields& record : records) AppendRecord(bytes, record, format);
    std::vector<Fields> read;
    for (const TableRecord& r : ReadTable(bytes, format).records) read.push_back(r.fields);
    EXPECT_EQ(read, records);
  }
}

// CSV quotes only the fields with a comma or a quote, doubles the inner quote, leaves the tab bare
// and ends the record with CRLF. TSV quotes the fields with a tab or a quote, leaves the comma
// bare and ends with LF alone.
TEST(TableFile, QuotesOnlyWhereNeededAndEndsRecordsAsTheFormatSays) {
  std::string csv, tsv;
  AppendRecord(csv, {"a b", "c,d", "e\"f", "g\th"}, TableFormat::kCsv);
  AppendRecord(tsv, {"a b", "c,d", "e\"f", "g\th"}, TableFormat::kTsv);
  EXPECT_EQ(csv, "a b,\"c,d\",\"e\"\"f\",g\th\r\n");
  EXPECT_EQ(tsv, "a b\tc,d\t\"e\"\"f\"\t\"g\th\"\n");
}

// An apostrophe is added only when the first character is =, +, -, @, tab or CR. A leading space,
// an = later in the field, a field that already starts with an apostrophe, an empty field and a
// non-ASCII first letter are all returned unchanged.
TEST(TableFile, ForSpreadsheetPutsAnApostropheBeforeWhatWouldRunAsAFormula) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"=1+2", "'=1+2"},     {"+36 1 234", "'+36 1 234"}, {"-5 fok", "'-5 fok"}, {"@SUM(A1)", "'@SUM(A1)"},
      {"\tx", "'\tx"},       {"\rx", "'\rx"},           {" =1+2", " =1+2"},     {"a=b", "a=b"},
      {"'kept", "'kept"},    {"", ""},                    {"ő=", "ő="},
  };
  for (const auto& [field, expected] : cases) {
    SCOPED_TRACE(field);
    EXPECT_EQ(ForSpreadsheet(field), expected);
  }
  std::string tsv;
  // The prefix does not spare the field from quoting: the apostrophe ends up inside the quotes,
  // because the tab that follows it still makes AppendRecord quote the field.
  AppendRecord(tsv, {"1", ForSpreadsheet("\tx")}, TableFormat::kTsv);
  EXPECT_EQ(tsv, "1\t\"'\tx\"\n") << "quoted as any field that holds the delimiter";
}

TEST(TableFile, EscapeListFieldKeepsARowOnOneLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"kutya", "kutya"},
      {"a\tb", "a\\tb"},
      {"sor1\nsor2\r\n", "sor1\\nsor2\\r\\n"},
      {"C:\\n\\", "C:\\\\n\\\\"},
      {"ő \"x\", €", "ő \"x\", €"},
      {"", ""},
  };
  for (const auto& [field, expected] : cases) {
    SCOPED_TRACE(field);
    EXPECT_EQ(EscapeListField(field), expected);
  }
}

TEST(ImportFile, HeaderChoosesTheLayoutInAnyOrderAndCase) {
  // std::nullopt lets the format be sniffed. The header names the four row columns in mixed order
  // and case, which selects the rows layout. The lang "hu" comes back upper-cased, and the second
  // row's empty id becomes nullopt.
  const ImportFile rows = ReadImportFile("Expression,LANG,id,Group\nkutya,hu,1,Állatok\nmacska,EN,,2\n", std::nullopt);
  EXPECT_EQ(rows.layout, FileLayout::kRows);
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.rows[0].id, 1);
  EXPECT_EQ(rows.rows[0].group, "Állatok");
  EXPECT_EQ(rows.rows[0].lang, "HU");
  EXPECT_EQ(rows.rows[0].expression, "kutya");
  EXPECT_EQ(rows.rows[1].id, std::nullopt);
  EXPECT_EQ(rows.rows[1].line, 3);

  // The tab-separated header makes the sniffer choose TSV, and the three pair columns, matched
  // without regard to case, select the pairs layout.
  const ImportFile pairs = ReadImportFile("group\tenglish\tHungarian\nÁllatok\tdog\tkutya\n", std::nullopt);
  EXPECT_EQ(pairs.format, TableFormat::kTsv);
  EXPECT_EQ(pairs.layout, FileLayout::kPairs);
  ASSERT_EQ(pairs.pairs.size(), 1u);
  EXPECT_EQ(pairs.pairs[0].hungarian, "kutya");
  EXPECT_EQ(pairs.pairs[0].english, "dog");
  EXPECT_EQ(pairs.pairs[0].group, "Állatok");
}

TEST(ImportFile, UnusableHeaderEndsTheImport) {
  // The inputs are: no bytes, only blank lines, a missing column, an extra column, a repeated
  // column, and a header left open by a quote. Each one must throw instead of reading on.
  for (const char* bytes : {"", "\n\n", "id,group,lang\n1,2,HU\n", "id,group,lang,expression,extra\n",
                            "hungarian,english,group,group\n", "\"id,group,lang,expression\n"}) {
    SCOPED_TRACE(bytes);
    try {
      ReadImportFile(bytes, TableFormat::kCsv);
      ADD_FAILURE() << "no error";
    } catch (const CommandError& e) {
      EXPECT_EQ(e.Status(), kExitUsage);
      EXPECT_EQ(std::string(e.what()).rfind("line 1: ", 0), 0u) << e.what();
    }
  }
}

TEST(ImportFile, BadRecordsAreReportedWithTheirLinesAndTheRestIsKept) {
  const ImportFile file = ReadImportFile(
      "id,group,lang,expression\n"
      "1,g,HU,ok\n"
      "x,g,HU,bad id\n"
      "-1,g,HU,negative id\n"
      "2,g,DE,bad language\n"
      "3,,HU,no group\n"
      "4,g,HU\n"
      "5,g,EN,\"unclosed\n",
      std::nullopt);
  ASSERT_EQ(file.rows.size(), 1u);
  EXPECT_EQ(file.rows[0].line, 2);
  std::vector<std::pair<int, std::string>> errors;
  for (const LineError& e : file.errors) errors.emplace_back(e.line, e.reason);
  ASSERT_EQ(errors.size(), 6u);
  EXPECT_EQ(errors[0], std::make_pair(3, std::string("the id \"x\" is not a number from 0 to 2147483647")));
  EXPECT_EQ(errors[1].first, 4);
  EXPECT_EQ(errors[2], std::make_pair(5, std::string("the language \"DE\" is neither HU nor EN")));
  EXPECT_EQ(errors[3], std::make_pair(6, std::string("the group is empty")));
  EXPECT_EQ(errors[4], std::make_pair(7, std::string("expected 4 fields, found 3")));
  EXPECT_EQ(errors[5].first, 8);
  // records counts all seven data lines after the header, the good one and the six rejected ones
  // alike.
  EXPECT_EQ(file.records, 7);

  // In the pairs layout an empty Hungarian or English text rejects its line, and only the third
  // data line is kept.
  const ImportFile pairs = ReadImportFile("hungarian,english,group\n,dog,g\nkutya,,g\nkutya,dog,g\n", std::nullopt);
  ASSERT_EQ(pairs.errors.size(), 2u);
  EXPECT_EQ(pairs.errors[0].reason, "the Hungarian text is empty");
  EXPECT_EQ(pairs.errors[1].reason, "the English text is empty");
  EXPECT_EQ(pairs.pairs.size(), 1u);
}

TEST(ImportFile, ALineThatIsNotUtf8TextFailsAloneWithWhereItIs) {
  const ImportFile file = ReadImportFile(
      "hungarian,english,group\n"
      "kutya,dog,Állatok\n"                  // 2
      "al\0ma,apple,Gyümölcs\n"              // 3
      "k\xF6rte,pear,Gy\xFCm\xF6lcs\n"      // 4: Latin-1
      "\"two\nl\xE9nes\",x,g\n"              // 5-6
      "macska,cat,Állatok\n"s,               // 7
      std::nullopt);
  std::vector<std::pair<int, std::string>> errors;
  for (const LineError& e : file.errors) errors.emplace_back(e.line, e.reason);
  const std::vector<std::pair<int, std::string>> expected = {
      {3, "the text holds a NUL byte at column 3"},
      {4, "the text is not valid UTF-8 (byte 0xF6 at column 2); use --encoding latin1 for a Latin-1 file"},
      {5, "the text is not valid UTF-8 (byte 0xE9 at line 6, column 2); use --encoding latin1 for a Latin-1 file"},
  };
  EXPECT_EQ(errors, expected);
  ASSERT_EQ(file.pairs.size(), 2u);
  EXPECT_EQ(file.pairs[1].line, 7);
  EXPECT_EQ(file.records, 5);
}

TEST(ImportFile, Latin1ReadsEachByteAsItsCharacter) {
  // With kLatin1 each byte 0xA0 to 0xFF is read as the character with the same code point and
  // stored as UTF-8, so 0xF6 becomes ö. A NUL still rejects its line.
  const ImportFile file = ReadImportFile(
      "hungarian,english,group\n"
      "k\xF6rte \xE1\xE9\xED\xF3\xFA\xFC,pear \xA9,Gy\xFCm\xF6lcs\n"
      "al\0ma,apple,x\n"s,
      std::nullopt, FileEncoding::kLatin1);
  ASSERT_EQ(file.pairs.size(), 1u);
  EXPECT_EQ(file.pairs[0].hungarian, "körte áéíóúü");
  EXPECT_EQ(file.pairs[0].english, "pear ©");
  EXPECT_EQ(file.pairs[0].group, "Gyümölcs");
  ASSERT_EQ(file.errors.size(), 1u);
  EXPECT_EQ(file.errors[0].reason, "the text holds a NUL byte at column 3") << "NUL is no text in Latin-1 either";
}

TEST(ImportFile, AHeaderThatIsNotUtf8TextEndsTheImport) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"hungarian,english,gr\0up\n"s, "line 1: the header line holds a NUL byte at column 21"},
      {"\n\xE9id,group,lang,expression\n", "line 2: the header line is not valid UTF-8 (byte 0xE9 at column 1)"},
  };
  for (const auto& [bytes, message] : cases) {
    SCOPED_TRACE(message);
    try {
      ReadImportFile(bytes, std::nullopt);
      ADD_FAILURE() << "no error";
    } catch (const CommandError& e) {
      EXPECT_EQ(e.Status(), kExitUsage);
      EXPECT_EQ(e.what(), message);
    }
  }
}

TEST(ImportFile, GivenFormatOverridesTheSniffedOne) {
  // When sniffed as CSV, the quoted group keeps its tab. When TSV is forced, the commas no longer
  // split the header, so it becomes one unknown column and the import ends with CommandError.
  const std::string bytes = "hungarian,english,group\nkutya,dog,\"a\tb\"\n";
  EXPECT_EQ(ReadImportFile(bytes, std::nullopt).pairs.at(0).group, "a\tb");
  EXPECT_THROW(ReadImportFile(bytes, TableFormat::kTsv), CommandError);
}

}  // namespace
}  // namespace glossix::cli
