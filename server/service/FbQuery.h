// TFbQuery: the statement object through which an operation runs its SQL, one
// statement after another, in the connection's transaction. It owns the
// statement handle and the row buffers; the database and transaction objects
// belong to the caller and must outlive it. Text is passed as bytes, unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "server/service/FbHandles.h"

namespace glossix::service {

class TFbDatabase;
class TFbTransaction;
struct TFbDescriptor;  // an XSQLDA with its column buffers

// A prepared statement: its handle, the descriptors of its parameters and of
// its columns, and its kind. A query owns the one it runs; a connection that
// keeps its statements (TFbStatementCache) holds the others between calls.
struct TFbPrepared {
  explicit TFbPrepared(const FbClientApi& api);
  ~TFbPrepared();
  StatementHandle statement;
  std::unique_ptr<TFbDescriptor> input;
  std::unique_ptr<TFbDescriptor> output;
  int type = 0;  // isc_info_sql_stmt_...
};

// A named parameter of the statement text and the value bound to it.
class TFbParam {
 public:
  explicit TFbParam(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }
  void SetInteger(int32_t value) { value_ = value; }
  void SetString(std::string bytes) { value_ = std::move(bytes); }
  // Unset values are bound as NULL.
  const std::variant<std::monostate, int32_t, std::string>& Value() const { return value_; }

 private:
  std::string name_;
  std::variant<std::monostate, int32_t, std::string> value_;
};

// One column of the current row; valid until the row changes.
class TFbField {
 public:
  explicit TFbField(const XSQLVAR* column) : column_(column) {}
  bool IsNull() const;
  // NULL reads as 0. Integer columns as they are; text when it is a decimal
  // integer; anything else fails with EConvertError.
  int32_t AsInteger() const;
  // NULL reads as "". Text columns as the bytes that arrive (UTF-8 here);
  // integer columns as decimal text.
  std::string AsString() const;

 private:
  const XSQLVAR* column_;
};

class TFbQuery {
 public:
  explicit TFbQuery(TFbDatabase& database);
  ~TFbQuery();
  TFbQuery(const TFbQuery&) = delete;
  TFbQuery& operator=(const TFbQuery&) = delete;

  // The transaction the statement runs in (the database's default when unset).
  void SetTransaction(TFbTransaction* transaction) { transaction_ = transaction; }

  // Replaces the statement text, one element a line. An open statement is
  // closed first and its preparation dropped. The parameters become those
  // that the text's markers (":NAME") name, all unset.
  void SetText(std::vector<std::string> lines);
  // The text read back: its lines, each followed by CR LF.
  std::string Text() const;

  // The parameter of that name (without the colon, any letter case); fails
  // when the text has no such marker.
  TFbParam& ParamByName(std::string_view name);

  // Runs a statement that returns no rows: starts the transaction when it is
  // not active, prepares when needed, binds, executes. Database errors raise
  // their message (EDatabaseError).
  void ExecSQL();
  // Runs a statement that returns rows and positions on the first row.
  void Open();
  // Back to the first row (runs the statement again unless already there).
  void First();
  void Next();
  // True when the statement is not open, has no row, or moved past the last one.
  bool Eof() const;
  // A column of the current row by name (any letter case); fails when absent.
  TFbField FieldByName(std::string_view name) const;
  // The current row's first column.
  TFbField FirstField() const;
  // For an executed update, delete or insert: the rows it changed; -1 when
  // the statement is not prepared or is of another kind.
  int RowsAffected();
  // Closes the cursor; nothing happens when it is not open. Never fails.
  void Close() noexcept;
  // Closes and drops the preparation and the statement handle. Never fails.
  void Unprepare() noexcept;

  bool Active() const { return cursorOpen_; }

 private:
  void Execute();
  void Prepare();
  // Allocates and prepares the statement into `prepared`; on failure the
  // caller drops what was allocated.
  void PrepareInto(TFbPrepared& prepared);
  void Fetch();
  void Bind();
  const XSQLVAR* CurrentColumn(size_t index) const;
  TFbTransaction& Transaction() const;

  TFbDatabase* database_;
  TFbTransaction* transaction_ = nullptr;
  const FbClientApi* api_;
  std::vector<std::string> lines_;
  std::string positionalText_;
  std::vector<std::string> markers_;  // names in binding order
  std::vector<TFbParam> params_;
  std::unique_ptr<TFbPrepared> prepared_;  // none until the statement is prepared
  bool cursorOpen_ = false;
  bool eof_ = true;
  int64_t rowNumber_ = 0;  // 1 on the first row
};

}  // namespace glossix::service
