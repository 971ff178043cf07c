#include "server/service/FbDatabase.h"

#include <string.h>

#include "server/service/FbError.h"
#include "server/service/FbQuery.h"
#include "server/service/FbStatementCache.h"

namespace glossix::service {
namespace {

// Appends one parameter block item: code, one length byte, the value's bytes.
void AppendItem(std::string& dpb, char code, const std::string& value, const char* what) {
  if (value.size() > 255) throw Exception(std::string("The ") + what + " is longer than 255 bytes");
  dpb += code;
  dpb += static_cast<char>(value.size());
  dpb += value;
}

// The dialect from an isc_database_info answer; 1 when the answer lacks it.
unsigned short DialectFromInfo(const char* info, size_t size) {
  for (size_t at = 0; at + 3 <= size;) {
    unsigned char item = static_cast<unsigned char>(info[at]);
    if (item == isc_info_end || item == isc_info_truncated) break;
    size_t length = static_cast<unsigned char>(info[at + 1]) |
                    (static_cast<unsigned char>(info[at + 2]) << 8);
    if (item == isc_info_db_sql_dialect && length >= 1 && at + 3 + length <= size) {
      return static_cast<unsigned char>(info[at + 3]);
    }
    at += 3 + length;
  }
  return 1;
}

}  // namespace

TFbDatabase::TFbDatabase(const std::string& clientLibrary)
    : api_(&FbClient(clientLibrary)), attachment_(*api_) {}

TFbDatabase::~TFbDatabase() {
  DropKeptStatements();
  if (!attachment_.Reset() && !undropped_.empty()) {
    // The library refused the detach too and may clear these handles
    // whenever it lets the attachment go: their memory must stay valid.
    static auto* parked = new std::vector<std::unique_ptr<TFbPrepared>>;
    for (auto& statement : undropped_) parked->push_back(std::move(statement));
  }
}

void TFbDatabase::GiveBack(const std::string& text, std::unique_ptr<TFbPrepared> statement) noexcept {
  if (statements_) statement = statements_->Keep(text, std::move(statement));
  Drop(std::move(statement));
}

void TFbDatabase::Drop(std::unique_ptr<TFbPrepared> statement) noexcept {
  if (!statement || !statement->statement) return;
  ISC_STATUS_ARRAY status;
  api_->dsql_free_statement(status, statement->statement.Address(), DSQL_drop);
  if (status[0] == 1 && status[1] != 0) {
    try {
      undropped_.push_back(std::move(statement));
    } catch (...) {
      statement.release();  // no room to keep it: never freed rather than freed too early
    }
    return;
  }
  statement->statement.Forget();
}

void TFbDatabase::DropKeptStatements() noexcept {
  if (!statements_) return;
  for (auto& [text, statement] : statements_->TakeAll()) Drop(std::move(statement));
}

void TFbDatabase::KeepPreparedStatements(size_t limit) {
  statements_ = std::make_unique<TFbStatementCache>(limit);
}

void TFbDatabase::SetCredentials(std::string userName, std::string password) {
  userName_ = std::move(userName);
  password_ = std::move(password);
}

void TFbDatabase::Connect() {
  if (databaseName_.empty()) throw Exception("Database name is missing");
  std::string dpb(1, static_cast<char>(isc_dpb_version1));
  AppendItem(dpb, isc_dpb_user_name, userName_, "user name");
  AppendItem(dpb, isc_dpb_password, password_, "password");
  AppendItem(dpb, isc_dpb_lc_ctype, "UTF8", "character set");

  ISC_STATUS_ARRAY status;
  api_->attach_database(status, 0, databaseName_.c_str(), attachment_.Address(),
                        static_cast<short>(dpb.size()), dpb.data());
  // The block holds the password: wipe it before anything can fail.
  explicit_bzero(dpb.data(), dpb.size());
  if (status[0] == 1 && status[1] != 0) {
    attachment_.Forget();
    CheckStatus(*api_, status);
  }

  const char items[] = {isc_info_db_sql_dialect, isc_info_end};
  char info[64];
  api_->database_info(status, attachment_.Address(), sizeof items, items, sizeof info, info);
  CheckStatus(*api_, status);
  unsigned short dialect = DialectFromInfo(info, sizeof info);
  sqlDialect_ = dialect < 3 ? dialect : 3;
}

void TFbDatabase::CheckAttachment() {
  const char items[] = {isc_info_attachment_id, isc_info_end};
  char info[32];
  ISC_STATUS_ARRAY status;
  api_->database_info(status, attachment_.Address(), sizeof items, items, sizeof info, info);
  CheckStatus(*api_, status);
}

void TFbDatabase::Disconnect() {
  if (!attachment_) return;
  DropKeptStatements();
  ISC_STATUS_ARRAY status;
  api_->detach_database(status, attachment_.Address());
  CheckStatus(*api_, status);  // on failure the owner tries once more when it goes
  attachment_.Forget();
  // The library released the statements it could not drop with the attachment.
  undropped_.clear();
}

}  // namespace glossix::service
