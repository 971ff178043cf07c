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

void CheckStatus(const FbClientApi& api, const ISC_STATUS* status) {
  if (status[0] == 1 && status[1] != 0) throw EDatabaseError(StatusMessage(api, status), status[1]);
}

}  // namespace glossix::service
