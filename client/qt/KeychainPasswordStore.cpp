/*
 * Reads and writes secrets in the desktop keyring through QtKeychain jobs, each run to completion
 * in a local event loop before the call returns.
 */
#include "client/qt/KeychainPasswordStore.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace glossix::client::qt {
namespace {

constexpr const char* kService = "glossix";

// Runs `job` to its end; true when it succeeded.
bool Finish(QKeychain::Job& job) {
  QEventLoop loop;
  bool done = false;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
    done = true;
    loop.quit();
  });
  // The job lives on the caller's stack, so it must not delete itself when it finishes.
  job.setAutoDelete(false);
  job.start();
  // If the job already finished inside start(), exec() would wait for a quit that never comes.
  if (!done) loop.exec();
  return job.error() == QKeychain::NoError;
}

}  // namespace

std::optional<std::string> KeychainPasswordStore::Read(const std::string& key) {
  QKeychain::ReadPasswordJob job(kService);
  job.setKey(QString::fromStdString(key));
  if (!Finish(job)) return std::nullopt;
  return job.textData().toStdString();
}

bool KeychainPasswordStore::Write(const std::string& key, const std::string& secret) {
  QKeychain::WritePasswordJob job(kService);
  job.setKey(QString::fromStdString(key));
  job.setTextData(QString::fromStdString(secret));
  return Finish(job);
}

}  // namespace glossix::client::qt
