/*
 * Runs one SQL statement at a time through the client library's DSQL calls. SetText turns the
 * text's named markers into positional ones. Execute then gets a prepared statement (from the
 * connection's cache, or newly prepared), binds each TFbParam into the input descriptor, and
 * executes. For a select, Fetch fills the output descriptor's column buffers, which TFbField reads
 * in place. The query's cursor flags and row number track where it stands. Unprepare hands the
 * prepared statement back to the database, which either keeps it for the same positional text or
 * drops it.
 */
#include "server/service/FbQuery.h"

#include <cstdlib>
#include <limits>

#include "contract/TextUtil.h"
#include "server/service/FbDatabase.h"
#include "server/service/FbError.h"
#include "server/service/FbStatementCache.h"
#include "server/service/FbTransaction.h"
#include "server/service/SqlMarkers.h"

namespace glossix::service {

// An XSQLDA of `count` entries with a buffer and a null indicator per column.
struct TFbDescriptor {
  // calloc leaves sqld at 0 and every field cleared; a count of 0 still gets a one-entry area
  // (sqln 1), because the library rejects an area with no entries.
  explicit TFbDescriptor(short count)
      : area(static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(count > 0 ? count : 1)))) {
    if (!area) throw std::bad_alloc();
    area->version = SQLDA_VERSION1;
    area->sqln = count > 0 ? count : 1;
  }
  ~TFbDescriptor() { std::free(area); }
  TFbDescriptor(const TFbDescriptor&) = delete;
  TFbDescriptor& operator=(const TFbDescriptor&) = delete;

  // Points every described column at a buffer of its own size.
  void AllocateColumns() {
    // sqld is the number of entries the library described. Each buffer is sqllen bytes, plus the
    // two-byte length prefix for SQL_VARYING, plus one spare byte: VARCHAR(10) gets 10 + 2 + 1 =
    // 13.
    buffers.assign(area->sqld, {});
    indicators.assign(area->sqld, 0);
    for (short i = 0; i < area->sqld; ++i) {
      XSQLVAR& var = area->sqlvar[i];
      size_t size = var.sqllen + ((var.sqltype & ~1) == SQL_VARYING ? sizeof(short) : 0);
      buffers[i].assign(size + 1, 0);
      var.sqldata = buffers[i].data();
      var.sqlind = &indicators[i];
      // With the nullable bit set, the library writes an indicator for the column. IsNull depends
      // on both this bit and a negative indicator.
      var.sqltype |= 1;  // every column may deliver NULL through its indicator
    }
  }

  XSQLDA* area;
  std::vector<std::vector<char>> buffers;
  std::vector<short> indicators;
};

namespace {

// Reads a little-endian integer of `length` bytes from an info answer.
int64_t InfoInteger(const char* at, size_t length) {
  // Stops at 8 bytes so the shift stays below 64; the bytes 0x05 0x01 give 261.
  int64_t value = 0;
  for (size_t i = 0; i < length && i < 8; ++i) {
    value |= static_cast<int64_t>(static_cast<unsigned char>(at[i])) << (8 * i);
  }
  return value;
}

// The two-byte little-endian length that follows each item code in an info answer.
size_t InfoLength(const char* at) {
  return static_cast<unsigned char>(at[0]) | (static_cast<unsigned char>(at[1]) << 8);
}

// Drops the low bit, which only marks the column as nullable.
short ColumnType(const XSQLVAR& var) { return static_cast<short>(var.sqltype & ~1); }

}  // namespace

bool TFbField::IsNull() const { return (column_->sqltype & 1) && column_->sqlind && *column_->sqlind < 0; }

int32_t TFbField::AsInteger() const {
  if (IsNull()) return 0;
  int64_t value;
  switch (ColumnType(*column_)) {
    case SQL_SHORT: value = *reinterpret_cast<const int16_t*>(column_->sqldata); break;
    case SQL_LONG: value = *reinterpret_cast<const int32_t*>(column_->sqldata); break;
    case SQL_INT64: value = *reinterpret_cast<const int64_t*>(column_->sqldata); break;
    default: {
      std::string text = AsString();
      std::optional<int32_t> parsed = ParseInt32(Trim(text));
      if (!parsed) throw EConvertError("'" + text + "' is not a valid integer value");
      return *parsed;
    }
  }
  // Integer columns are widened to 64 bits first, so an SQL_INT64 value of 5000000000 ends here as
  // an EConvertError instead of being truncated.
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    throw EConvertError(std::to_string(value) + " is not a valid integer value");
  }
  return static_cast<int32_t>(value);
}

std::string TFbField::AsString() const {
  if (IsNull()) return "";
  const char* data = column_->sqldata;
  switch (ColumnType(*column_)) {
    // A fixed-length column returns all sqllen bytes, trailing pad included.
    case SQL_TEXT: return std::string(data, static_cast<size_t>(column_->sqllen));
    case SQL_VARYING: {
      // A varying column's buffer starts with its two-byte length, then the bytes.
      uint16_t length = *reinterpret_cast<const uint16_t*>(data);
      return std::string(data + sizeof(short), length);
    }
    case SQL_SHORT: return std::to_string(*reinterpret_cast<const int16_t*>(data));
    case SQL_LONG: return std::to_string(*reinterpret_cast<const int32_t*>(data));
    case SQL_INT64: return std::to_string(*reinterpret_cast<const int64_t*>(data));
    default: throw EConvertError("Column type " + std::to_string(ColumnType(*column_)) + " cannot be read as text");
  }
}

TFbPrepared::TFbPrepared(const FbClientApi& api) : statement(api) {}

TFbPrepared::~TFbPrepared() = default;

TFbQuery::TFbQuery(TFbDatabase& database) : database_(&database), api_(&database.Api()) {}

TFbQuery::~TFbQuery() { Unprepare(); }

void TFbQuery::SetText(std::vector<std::string> lines) {
  // Runs before positionalText_ changes, so the old preparation is returned under the text it was
  // prepared from.
  Unprepare();
  lines_ = std::move(lines);
  PositionalSql positional = ToPositionalMarkers(Text());
  positionalText_ = std::move(positional.text);
  markers_ = std::move(positional.markers);
  params_.clear();
  for (const std::string& name : markers_) {
    bool known = false;
    // A repeated marker yields one parameter; markers_ keeps every occurrence so Bind fills each
    // position from it.
    for (const TFbParam& p : params_) known = known || SameTextAscii(p.Name(), name);
    if (!known) params_.emplace_back(name);
  }
}

std::string TFbQuery::Text() const {
  std::string text;
  // The last line also ends in CR LF.
  for (const std::string& line : lines_) text += line + "\r\n";
  return text;
}

TFbParam& TFbQuery::ParamByName(std::string_view name) {
  for (TFbParam& p : params_) {
    if (SameTextAscii(p.Name(), name)) return p;
  }
  throw Exception("Parameter \"" + std::string(name) + "\" not found");
}

TFbTransaction& TFbQuery::Transaction() const {
  TFbTransaction* transaction = transaction_ ? transaction_ : database_->DefaultTransaction();
  if (!transaction) throw Exception("The statement has no transaction");
  return *transaction;
}

void TFbQuery::Prepare() {
  if (prepared_) return;
  // A connection that keeps its statements may hold this text prepared already.
  if (TFbStatementCache* cache = database_->StatementCache()) {
    // The cache is keyed by the positional text, so two texts that differ only in marker names
    // share an entry.
    prepared_ = cache->Take(positionalText_);
    if (prepared_) return;
  }
  auto prepared = std::make_unique<TFbPrepared>(*api_);
  try {
    PrepareInto(*prepared);
  } catch (...) {
    // Dropped through the database, so a handle the library refuses to drop is parked there
    // instead of freed.
    database_->Drop(std::move(prepared));
    throw;
  }
  prepared_ = std::move(prepared);
}

void TFbQuery::PrepareInto(TFbPrepared& prepared) {
  StatementHandle& statement = prepared.statement;
  ISC_STATUS_ARRAY status;
  api_->dsql_alloc_statement2(status, database_->Handle(), statement.Address());
  CheckStatus(*api_, status);
  // Starts with room for 16 columns. A statement with 20 columns reports sqld 20 > sqln 16 and is
  // described again into a 20-entry area.
  auto output = std::make_unique<TFbDescriptor>(16);
  // Preparing needs a transaction handle; Transaction() throws when neither this query nor the
  // database names one.
  api_->dsql_prepare(status, Transaction().Handle(), statement.Address(), 0, positionalText_.c_str(),
                     database_->SqlDialect(), output->area);
  CheckStatus(*api_, status);
  if (output->area->sqld > output->area->sqln) {
    output = std::make_unique<TFbDescriptor>(output->area->sqld);
    api_->dsql_describe(status, statement.Address(), SQLDA_VERSION1, output->area);
    CheckStatus(*api_, status);
  }
  output->AllocateColumns();

  auto input = std::make_unique<TFbDescriptor>(static_cast<short>(markers_.size()));
  api_->dsql_describe_bind(status, statement.Address(), SQLDA_VERSION1, input->area);
  CheckStatus(*api_, status);
  // Fails when the server counts a different number of parameters than the markers
  // ToPositionalMarkers reported.
  if (static_cast<size_t>(input->area->sqld) != markers_.size()) {
    throw Exception("The statement has " + std::to_string(input->area->sqld) + " parameters, its text " +
                    std::to_string(markers_.size()) + " markers");
  }
  input->AllocateColumns();

  const char items[] = {isc_info_sql_stmt_type};
  char info[16];
  api_->dsql_sql_info(status, statement.Address(), sizeof items, items, sizeof info, info);
  CheckStatus(*api_, status);
  // The answer is the item byte, a two-byte length, then the value; type stays 0 when the item is
  // absent.
  prepared.type = info[0] == isc_info_sql_stmt_type ? static_cast<int>(InfoInteger(info + 3, InfoLength(info + 1))) : 0;
  prepared.output = std::move(output);
  prepared.input = std::move(input);
}

// Points each input entry at the parameter's own storage, with that value's type and length, so
// the database converts it. The parameters must stay unchanged until dsql_execute reads them.
void TFbQuery::Bind() {
  TFbDescriptor& input = *prepared_->input;
  XSQLDA* area = input.area;
  for (short i = 0; i < area->sqld; ++i) {
    XSQLVAR& var = area->sqlvar[i];
    short& indicator = input.indicators[static_cast<size_t>(i)];
    const TFbParam& param = ParamByName(markers_[static_cast<size_t>(i)]);
    indicator = 0;
    if (const int32_t* number = std::get_if<int32_t>(&param.Value())) {
      var.sqltype = SQL_LONG | 1;
      var.sqllen = sizeof(int32_t);
      var.sqlscale = 0;
      var.sqldata = reinterpret_cast<char*>(const_cast<int32_t*>(number));
    } else if (const std::string* bytes = std::get_if<std::string>(&param.Value())) {
      if (bytes->size() > static_cast<size_t>(std::numeric_limits<short>::max())) {
        throw Exception("Parameter \"" + param.Name() + "\" is longer than 32767 bytes");
      }
      // The bytes go unchanged; the database reads them in the connection character set.
      var.sqltype = SQL_TEXT | 1;
      var.sqllen = static_cast<short>(bytes->size());
      var.sqldata = const_cast<char*>(bytes->data());
    } else {
      // The indicator makes the value NULL; the column buffer only gives sqldata a valid address.
      indicator = -1;  // unset: NULL, with the column's own buffer as its data
      var.sqldata = input.buffers[static_cast<size_t>(i)].data();
    }
  }
}

void TFbQuery::Execute() {
  // The order matters: the previous cursor is closed, and the transaction is started before
  // Prepare, which needs its handle.
  Close();
  TFbTransaction& transaction = Transaction();
  transaction.StartIfNeeded();
  Prepare();
  Bind();
  ISC_STATUS_ARRAY status;
  XSQLDA* input = prepared_->input->area;
  api_->dsql_execute(status, transaction.Handle(), prepared_->statement.Address(), SQLDA_VERSION1,
                     input->sqld > 0 ? input : nullptr);
  CheckStatus(*api_, status);
  // Only select kinds leave a cursor open; any other statement counts as at its end at once.
  cursorOpen_ = prepared_->type == isc_info_sql_stmt_select || prepared_->type == isc_info_sql_stmt_select_for_upd;
  eof_ = !cursorOpen_;
  rowNumber_ = 0;
}

void TFbQuery::ExecSQL() { Execute(); }

void TFbQuery::Open() {
  Execute();
  Fetch();
}

void TFbQuery::Fetch() {
  if (!cursorOpen_ || eof_) return;
  ISC_STATUS_ARRAY status;
  ISC_STATUS result =
      api_->dsql_fetch(status, prepared_->statement.Address(), SQLDA_VERSION1, prepared_->output->area);
  // 100 is the fetch result for no further row; it is not an error and the status is not checked.
  if (result == 100) {
    eof_ = true;
    return;
  }
  CheckStatus(*api_, status);
  ++rowNumber_;
}

void TFbQuery::First() {
  // Already on the first row, so nothing runs again.
  if (cursorOpen_ && rowNumber_ == 1) return;
  Open();
}

void TFbQuery::Next() {
  if (!cursorOpen_ || eof_) return;
  Fetch();
  // A one-row result: Open gives row 1, then Next hits the end and sets row 2. A later First
  // therefore reopens instead of believing it is still on row 1.
  if (eof_) ++rowNumber_;  // moved past the last row
}

bool TFbQuery::Eof() const { return !cursorOpen_ || eof_; }

const XSQLVAR* TFbQuery::CurrentColumn(size_t index) const {
  if (Eof()) throw Exception("The statement has no current row");
  // Callers pass indexes below the output area's sqld.
  return &prepared_->output->area->sqlvar[index];
}

TFbField TFbQuery::FieldByName(std::string_view name) const {
  if (prepared_) {
    const XSQLDA* output = prepared_->output->area;
    for (short i = 0; i < output->sqld; ++i) {
      const XSQLVAR& var = output->sqlvar[i];
      // Matches the column alias, not the underlying field name.
      std::string_view alias(var.aliasname, static_cast<size_t>(var.aliasname_length));
      if (SameTextAscii(alias, name)) return TFbField(CurrentColumn(static_cast<size_t>(i)));
    }
  }
  throw Exception("Column \"" + std::string(name) + "\" not found");
}

TFbField TFbQuery::FirstField() const {
  if (!prepared_ || prepared_->output->area->sqld < 1) throw Exception("The statement has no columns");
  return TFbField(CurrentColumn(0));
}

int TFbQuery::RowsAffected() {
  if (!prepared_) return -1;
  int item;
  // Picks the count item that matches the kind of statement.
  switch (prepared_->type) {
    case isc_info_sql_stmt_update: item = isc_info_req_update_count; break;
    case isc_info_sql_stmt_delete: item = isc_info_req_delete_count; break;
    case isc_info_sql_stmt_insert: item = isc_info_req_insert_count; break;
    default: return -1;
  }
  const char items[] = {isc_info_sql_records, isc_info_end};
  char info[128];
  ISC_STATUS_ARRAY status;
  api_->dsql_sql_info(status, prepared_->statement.Address(), sizeof items, items, sizeof info, info);
  CheckStatus(*api_, status);
  // The answer is a cluster: the records item, its length, then sub-items (code, two-byte length,
  // value) up to isc_info_end. Each step is bounded by both the cluster length and the 128-byte
  // buffer.
  if (info[0] != isc_info_sql_records) return -1;
  size_t end = 3 + InfoLength(info + 1);
  for (size_t at = 3; at + 3 <= end && at + 3 <= sizeof info;) {
    int code = static_cast<unsigned char>(info[at]);
    if (code == isc_info_end) break;
    size_t length = InfoLength(info + at + 1);
    if (at + 3 + length > sizeof info) break;
    if (code == item) return static_cast<int>(InfoInteger(info + at + 3, length));
    at += 3 + length;
  }
  // A known kind whose count is absent reads as 0.
  return 0;
}

void TFbQuery::Close() noexcept {
  if (!cursorOpen_) return;
  ISC_STATUS_ARRAY status;
  // DSQL_close keeps the statement handle for the next run; the status is ignored so that closing
  // never throws.
  api_->dsql_free_statement(status, prepared_->statement.Address(), DSQL_close);
  cursorOpen_ = false;
  eof_ = true;
  rowNumber_ = 0;
}

void TFbQuery::Unprepare() noexcept {
  Close();
  if (!prepared_) return;
  // The database decides whether the statement is kept for this positional text or dropped.
  database_->GiveBack(positionalText_, std::move(prepared_));
}

}  // namespace glossix::service
