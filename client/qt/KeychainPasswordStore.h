// The desktop's keyring (Secret Service, KWallet) through QtKeychain, under
// the service name "glossix". Each call waits for the keyring's answer.
#pragma once

#include "client/window/SignIn.h"

namespace glossix::client::qt {

class KeychainPasswordStore : public IPasswordStore {
 public:
  std::optional<std::string> Read(const std::string& key) override;
  bool Write(const std::string& key, const std::string& secret) override;
};

}  // namespace glossix::client::qt
