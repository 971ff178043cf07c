// The frame of a call over a connection whose faults are scripted: when a
// lost attachment is attached anew (once, and only over a persistent
// connection), that a commit which fails is not run again, and when the
// call's statement is given back. Losing a real attachment at each of these
// steps on demand is not possible against a database server.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "server/service/DictionaryConnection.h"
#include "server/service/FbError.h"
#include "server/service/ServiceCall.h"
#include "tests/support/TempFolder.h"

namespace glossix::test {
namespace {

using service::EDatabaseError;
using service::TServiceCall;
using Changes = TServiceCall::Changes;

enum class Fault { kNone, kLost, kOther };

void Raise(Fault fault) {
  if (fault == Fault::kLost) throw EDatabaseError("connection lost", 0, true);
  if (fault == Fault::kOther) throw EDatabaseError("statement failed");
}

// Records each step as a word; the faults of the start, the commit and each
// run of the body are set by the case.
class ScriptedConnection : public service::IDictionaryConnection {
 public:
  bool persistent = true;
  bool attached = false;
  bool inTransaction = false;
  Fault startFault = Fault::kNone;
  Fault commitFault = Fault::kNone;
  std::string steps;

  bool Persistent() const override { return persistent; }
  bool Attached() const override { return attached; }
  void SetChangesRows(bool) override {}
  void Attach() override {
    Step("attach");
    attached = true;
  }
  void Detach() override {
    Step("detach");
    attached = inTransaction = false;
  }
  void StartTransaction() override {
    Step("start");
    Raise(std::exchange(startFault, Fault::kNone));
    inTransaction = true;
  }
  bool InTransaction() const override { return inTransaction; }
  void Commit() override {
    Step("commit");
    Raise(commitFault);
    inTransaction = false;
  }
  void Rollback() noexcept override {
    Step("rollback");
    inTransaction = false;
  }
  void CloseStatement() noexcept override { Step("close"); }
  void ReleaseStatement() noexcept override { Step("release"); }
  void EndCall() noexcept override { Step("end"); }
  void Step(const char* word) { steps += steps.empty() ? word : std::string(" ") + word; }
};

TEST(ServiceCall, ALostAttachmentIsAttachedAnewOnceAndACommitIsNeverRunAgain) {
  struct Case {
    const char* name;
    bool persistent;
    bool attachedBefore;
    Fault start;
    std::vector<Fault> bodyRuns;  // the fault of each run of the body
    Fault commit;
    Changes changes;
    const char* steps;
    int result;          // what the call answers when it does not raise
    const char* raised;  // the message of the error it raises, or nullptr
  } cases[] = {
      {"kept attachment lost before the call", true, true, Fault::kLost, {Fault::kNone}, Fault::kNone, Changes::kRows,
       "attach start end detach attach body close commit end", 1, nullptr},
      {"first attachment failing at its start", true, false, Fault::kLost, {Fault::kNone}, Fault::kNone,
       Changes::kRows, "attach start body close commit end", 1, nullptr},
      {"start failing otherwise", true, true, Fault::kOther, {Fault::kNone}, Fault::kNone, Changes::kRows,
       "attach start body close commit end", 1, nullptr},
      {"lost during the body: run once more", true, true, Fault::kNone, {Fault::kLost, Fault::kNone}, Fault::kNone,
       Changes::kRows, "attach start body rollback close end detach attach start body close commit end", 1, nullptr},
      {"lost in both runs: no third", true, true, Fault::kNone, {Fault::kLost, Fault::kLost}, Fault::kNone,
       Changes::kNothing, "attach start body rollback close end detach attach start body close commit end", 0,
       nullptr},
      {"attached anew at the start: the body is not run again", true, true, Fault::kLost, {Fault::kLost},
       Fault::kNone, Changes::kNothing, "attach start end detach attach body close commit end", 0, nullptr},
      {"other statement error: not run again", true, true, Fault::kNone, {Fault::kOther}, Fault::kNone,
       Changes::kRows, "attach start body close commit end", 0, nullptr},
      {"connection per call: never run again", false, false, Fault::kNone, {Fault::kLost}, Fault::kNone,
       Changes::kRows, "attach body close commit release detach end", 0, nullptr},
      {"change whose commit finds the connection lost", true, true, Fault::kNone, {Fault::kNone}, Fault::kLost,
       Changes::kRows, "attach start body close commit rollback end", 0, "connection lost"},
      {"read whose commit finds the connection lost", true, true, Fault::kNone, {Fault::kNone}, Fault::kLost,
       Changes::kNothing, "attach start body close commit rollback end", 1, nullptr},
      {"change per call whose commit fails", false, false, Fault::kNone, {Fault::kNone}, Fault::kLost,
       Changes::kRows, "attach body close commit rollback release detach end", 0, "connection lost"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    service::ServiceSettings settings;
    settings.logFile = dir.Path() + "/cgi.log";
    ScriptedConnection connection;
    connection.persistent = c.persistent;
    connection.attached = c.attachedBefore;
    connection.startFault = c.start;
    connection.commitFault = c.commit;
    TServiceCall call(settings, connection);
    size_t run = 0;
    auto body = [&](int& result) {
      connection.Step("body");
      connection.inTransaction = true;  // the first statement starts it
      ASSERT_LT(run, c.bodyRuns.size()) << "the body ran once too often";
      Raise(c.bodyRuns[run++]);
      result = 1;
    };
    std::string raised;
    int result = -1;
    try {
      result = call.Run<int>(c.changes, body);
    } catch (const std::exception& error) {
      raised = error.what();
    }
    EXPECT_EQ(connection.steps, c.steps);
    EXPECT_EQ(run, c.bodyRuns.size());
    if (c.raised) {
      EXPECT_EQ(raised, c.raised);
    } else {
      EXPECT_EQ(raised, "");
      EXPECT_EQ(result, c.result);
    }
  }
}

}  // namespace
}  // namespace glossix::test
