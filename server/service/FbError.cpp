#include "server/service/FbError.h"

#include <cstring>

namespace glossix::service {

std::string StatusMessage(const FbClientApi& api, const ISC_STATUS* status) {
  std::string message;
  const ISC_STATUS* cursor = status;
  char line[1024];
  while (api.interpret(line, sizeof line, &cursor) > 0) {
    if (!message.empty() && message.back() != '\n') message += "\r\n";
    message += line;
  }
  if (!message.empty() && message.back() == '.') message.pop_back();
  return message;
}

bool StatusSaysConnectionLost(const ISC_STATUS* status) {
  // The vector is a list of (kind, value) pairs ending in isc_arg_end; a
  // string argument takes two slots (length and pointer) when it is counted.
  for (const ISC_STATUS* at = status; *at != isc_arg_end;) {
    const ISC_STATUS kind = at[0];
    if (kind == isc_arg_gds) {
      switch (at[1]) {
        case isc_network_error:
        case isc_net_read_err:
        case isc_net_write_err:
        case isc_conn_lost:
        case isc_lost_db_connection:
        case isc_att_shutdown:
        case isc_shutdown:
        case isc_shutinprog:
        case isc_bad_db_handle:
          return true;
        default:
          break;
      }
    }
    at += kind == isc_arg_cstring ? 3 : 2;
  }
  return false;
}

void CheckStatus(const FbClientApi& api, const ISC_STATUS* status) {
  if (status[0] == 1 && status[1] != 0) {
    throw EDatabaseError(StatusMessage(api, status), status[1], StatusSaysConnectionLost(status));
  }
}

}  // namespace glossix::service
