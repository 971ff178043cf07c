#include "client/cli/Commands.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "client/cli/Dictionary.h"
#include "client/cli/ExitStatus.h"
#include "client/cli/ImportFile.h"
#include "client/cli/ImportPlan.h"
#include "client/cli/ImportRunner.h"
#include "client/cli/Progress.h"
#include "client/cli/TableFile.h"
#include "client/cli/TerminalText.h"
#include "client/proxy/HTTPRIO.h"
#include "client/text/TextFold.h"
#include "contract/CodePage.h"
#include "contract/Errors.h"

namespace glossix::cli {

namespace {

using client::IGlossixService;

std::string RowName(int32_t id, const std::string& lang) { return "id " + std::to_string(id) + " " + lang; }

void Print(std::FILE* out, const std::string& text) { std::fwrite(text.data(), 1, text.size(), out); }

class Session {
 public:
  Session(const Invocation& inv, const CommandIo& io) : inv_(inv), io_(io) {
    const std::string endpoint = inv.endpoint;
    connect_ = [endpoint] { return client::GetIGlossixService(false, endpoint); };
    try {
      service_ = connect_();
    } catch (const std::exception& e) {
      throw CommandError(kExitUsage, MessageLine(e.what()));
    }
  }

  int Run() {
    switch (inv_.command) {
      case Command::kGroups: return Groups();
      case Command::kAddGroup: return AddGroup();
      case Command::kRenameGroup: return RenameGroup();
      case Command::kList: return List();
      case Command::kGet: return Get();
      case Command::kAdd: return Add();
      case Command::kModify: return Modify();
      case Command::kDelete: return Delete();
      case Command::kExport: return Export();
      case Command::kImport: return Import();
    }
    return kExitUsage;
  }

 private:
  int Groups() {
    for (const GroupInfo& group : FetchGroups().Groups())
      Print(io_.out, std::to_string(group.id) + "\t" + group.name + "\n");
    return kExitOk;
  }

  int AddGroup() {
    RefuseTakenGroupName(FetchGroups(), inv_.text, -1);
    client::TGroupPtr group = service_->addGroup(WireFromUtf8(inv_.text));
    if (!group) throw CommandError(kExitFailed, "the server added no group (its operation log has the reason)");
    Print(io_.out, std::to_string(group->id) + "\n");
    return kExitOk;
  }

  int RenameGroup() {
    RefuseTakenGroupName(FetchGroups(), inv_.text, *inv_.id);
    if (!service_->modifyGroup(*inv_.id, WireFromUtf8(inv_.text)))
      throw CommandError(kExitFailed, "no group has the number " + std::to_string(*inv_.id));
    return kExitOk;
  }

  int List() {
    int32_t gid = -1;
    Dictionary rows;
    if (inv_.group || inv_.names) rows = FetchGroups();
    if (inv_.group) gid = ResolveGroup(rows, *inv_.group);
    const client::SearchText match(Utf8ToWide(inv_.match.value_or("")));
    for (const client::TExpressionPtr& row : service_->getWordsByGroupId(gid, inv_.lang)) {
      if (!row) continue;
      std::string text = Utf8FromWire(row->value);
      if (!match.Empty() && !match.FoundIn(client::FoldForSearch(Utf8ToWide(text)))) continue;
      rows.AddRow({row->id, row->gid, LangFromWire(row->lang), std::move(text), 0});
    }
    for (const ExpressionRow& row : rows.Rows()) {
      const std::string group = inv_.names ? EscapeListField(rows.GroupValue(row.gid)) : std::to_string(row.gid);
      Print(io_.out, std::to_string(row.id) + "\t" + group + "\t" + EscapeListField(row.lang) + "\t" +
                         EscapeListField(row.text) + "\n");
    }
    return kExitOk;
  }

  int Get() {
    client::TExpressionPtr row = service_->getWordById(*inv_.id, inv_.lang);
    if (!row) throw CommandError(kExitFailed, "no expression row " + RowName(*inv_.id, inv_.lang));
    Print(io_.out, Utf8FromWire(row->value) + "\n");
    return kExitOk;
  }

  int Add() {
    const int32_t gid = ResolveGroup(FetchGroups(), *inv_.group);
    if (inv_.id && service_->getWordById(*inv_.id, inv_.lang))
      throw CommandError(kExitFailed, RowName(*inv_.id, inv_.lang) + " exists already (modify changes it)");
    client::TExpressionPtr row = service_->addExpression(inv_.id.value_or(-1), inv_.lang, gid, WireFromUtf8(inv_.text));
    if (!row) throw CommandError(kExitFailed, "the server stored no row (its operation log has the reason)");
    Print(io_.out, std::to_string(row->id) + "\n");
    return kExitOk;
  }

  int Modify() {
    int32_t gid = 0;
    if (inv_.group) {
      gid = ResolveGroup(FetchGroups(), *inv_.group);
    } else {
      client::TExpressionPtr row = service_->getWordById(*inv_.id, inv_.lang);
      if (!row) throw CommandError(kExitFailed, "no expression row " + RowName(*inv_.id, inv_.lang));
      gid = row->gid;
    }
    if (!service_->modifyExpression(*inv_.id, inv_.lang, gid, WireFromUtf8(inv_.text)))
      throw CommandError(kExitFailed, "no expression row " + RowName(*inv_.id, inv_.lang));
    return kExitOk;
  }

  int Delete() {
    if (!service_->deleteWord(*inv_.id, inv_.lang))
      throw CommandError(kExitFailed, "no expression row " + RowName(*inv_.id, inv_.lang));
    return kExitOk;
  }

  int Export() {
    const TableFormat format = inv_.format.value_or(TableFormat::kCsv);
    const Dictionary dictionary = Dictionary::Fetch(*service_);
    std::string out;
    AppendRecord(out, {"id", "group", "lang", "expression"}, format);
    // Exact texts by default, so that importing the file gives them back.
    const auto text = [&](std::string value) { return inv_.forSpreadsheet ? ForSpreadsheet(std::move(value)) : value; };
    for (const ExpressionRow& row : dictionary.Rows())
      AppendRecord(out, {std::to_string(row.id), text(dictionary.GroupValue(row.gid)), row.lang, text(row.text)},
                   format);
    if (inv_.file.empty() || inv_.file == "-") {
      Print(io_.out, out);
      std::fflush(io_.out);
      if (std::ferror(io_.out)) throw CommandError(kExitFailed, "cannot write to standard output");
    } else {
      WriteFileWhole(inv_.file, out);
    }
    return kExitOk;
  }

  int Import() {
    const ImportFile file = ReadImportFile(ReadInput(), inv_.format, inv_.encoding);
    Dictionary dictionary = Dictionary::Fetch(*service_);
    int groupsAdded = 0;
    if (inv_.createGroups) {
      for (const std::string& name : MissingGroups(file, dictionary)) {
        client::TGroupPtr group = service_->addGroup(WireFromUtf8(name));
        if (!group)
          throw CommandError(kExitFailed,
                             "the server added no group \"" + name + "\" (its operation log has the reason)");
        dictionary.AddGroup({group->id, name});
        ++groupsAdded;
      }
    }
    const ImportPlan plan = PlanImport(file, std::move(dictionary), inv_.update);

    const size_t total = static_cast<size_t>(file.records);
    ProgressBar bar(io_.err, IsTerminal(io_.err), total, total - plan.tasks.size());
    const RunResult run = RunImport(plan.tasks, inv_.jobs, connect_, [&](size_t done) { bar.Update(done); });
    bar.Clear();

    // Per-line reports on standard error, in line order; the summary on standard output.
    std::vector<LineError> reports = plan.failed;
    reports.insert(reports.end(), plan.skipped.begin(), plan.skipped.end());
    int added = 0, updated = 0, failed = static_cast<int>(plan.failed.size()), notDone = 0;
    for (size_t i = 0; i < plan.tasks.size(); ++i) {
      const TaskOutcome& outcome = run.outcomes[i];
      if (outcome.state == TaskOutcome::kDone) {
        ++(plan.tasks[i].updates ? updated : added);
      } else if (outcome.state == TaskOutcome::kFailed) {
        ++failed;
        reports.push_back({plan.tasks[i].line, outcome.reason});
      } else {
        ++notDone;
      }
    }
    std::stable_sort(reports.begin(), reports.end(),
                     [](const LineError& a, const LineError& b) { return a.line < b.line; });
    for (const LineError& report : reports)
      Print(io_.err, "line " + std::to_string(report.line) + ": " + report.reason + "\n");
    std::fflush(io_.err);

    const int skipped = plan.unchanged + static_cast<int>(plan.skipped.size());
    std::string summary = std::to_string(file.records) + (file.records == 1 ? " line: " : " lines: ") + std::to_string(added) + " added, " +
                          std::to_string(updated) + " updated, " + std::to_string(skipped) + " skipped, " +
                          std::to_string(failed) + " failed";
    if (notDone > 0) summary += ", " + std::to_string(notDone) + " not done";
    if (groupsAdded > 0) summary += "; " + std::to_string(groupsAdded) + (groupsAdded == 1 ? " group" : " groups") + " added";
    Print(io_.out, summary + "\n");
    std::fflush(io_.out);
    if (!run.abortReason.empty())
      throw CommandError(kExitUnreachable, run.abortReason + " (import stopped; run it again to finish)");
    return failed > 0 ? kExitFailed : kExitOk;
  }

  Dictionary FetchGroups() {
    Dictionary groups;
    for (const client::TGroupPtr& group : service_->getGroups())
      if (group) groups.AddGroup({group->id, Utf8FromWire(group->group)});
    return groups;
  }

  static int32_t ResolveGroup(const Dictionary& groups, const std::string& value) {
    const GroupLookup lookup = groups.FindGroup(value);
    if (!lookup.gid) throw CommandError(kExitFailed, lookup.error);
    return *lookup.gid;
  }

  // Group names must stay unique, ignoring case, as the window's Groups
  // dialog keeps them: files and --group name groups by them.
  static void RefuseTakenGroupName(const Dictionary& groups, const std::string& name, int32_t renamed) {
    const std::u16string folded = client::FoldCase(Utf8ToWide(StoredFormOf(name)));
    for (const GroupInfo& group : groups.Groups())
      if (client::FoldCase(Utf8ToWide(group.name)) == folded && group.id != renamed)
        throw CommandError(kExitFailed, "group " + std::to_string(group.id) + " has the name \"" + group.name +
                                            "\" already");
  }

  std::string ReadInput() {
    std::ostringstream bytes;
    if (inv_.file == "-") {
      char buffer[65536];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, io_.in)) > 0) bytes.write(buffer, static_cast<std::streamsize>(n));
      if (std::ferror(io_.in)) throw CommandError(kExitUsage, "cannot read standard input");
      return bytes.str();
    }
    std::ifstream in(inv_.file, std::ios::binary);
    if (!in) throw CommandError(kExitUsage, "cannot read " + inv_.file + ": " + std::strerror(errno));
    bytes << in.rdbuf();
    if (in.bad()) throw CommandError(kExitUsage, "cannot read " + inv_.file + ": " + std::strerror(errno));
    return bytes.str();
  }

  // Writes next to `path` and renames, so that a failed export leaves no half file.
  static void WriteFileWhole(const std::string& path, const std::string& bytes) {
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) throw CommandError(kExitUsage, "cannot write " + path + ": " + std::strerror(errno));
    size_t written = 0;
    while (written < bytes.size()) {
      const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      written += static_cast<size_t>(n);
    }
    const int error = written == bytes.size() ? 0 : errno;
    fchmod(fd, 0644 & ~CurrentUmask());
    if (close(fd) != 0 || error != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
      const std::string reason = std::strerror(error != 0 ? error : errno);
      unlink(temp.c_str());
      throw CommandError(kExitUsage, "cannot write " + path + ": " + reason);
    }
  }

  static mode_t CurrentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
  }

  const Invocation& inv_;
  CommandIo io_;
  ServiceFactory connect_;
  std::shared_ptr<IGlossixService> service_;
};

}  // namespace

int RunInvocation(const Invocation& invocation, const CommandIo& io) {
  try {
    Session session(invocation, io);
    return session.Run();
  } catch (const ERemotableException& e) {
    throw CommandError(kExitFailed, "the service reported: " + MessageLine(e.what()));
  } catch (const ESOAPHTTPException& e) {
    throw CommandError(kExitUnreachable, MessageLine(e.what()));
  } catch (const glossix::Exception& e) {
    throw CommandError(kExitUnreachable, "the service's answer cannot be read: " + MessageLine(e.what()));
  }
}

}  // namespace glossix::cli
