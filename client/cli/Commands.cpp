/*
 * Runs each subcommand against the dictionary service through a Session, which holds the
 * invocation, the I/O streams, the connection factory and a first proxy made from it. Commands
 * that take group names fetch the group table into a Dictionary to resolve names and to keep names
 * unique; export and import fetch the whole dictionary. Import plans its work against that copy,
 * runs the tasks on several connections with a progress bar, then reports the lines that failed
 * and a summary. RunInvocation turns service exceptions into CommandError with a matching exit
 * status.
 */
#include "client/cli/Commands.h"

#include <algorithm>

#include "client/cli/CommandFiles.h"
#include "client/cli/Dictionary.h"
#include "client/cli/ExitStatus.h"
#include "client/cli/ImportFile.h"
#include "client/cli/ImportPlan.h"
#include "client/cli/Progress.h"
#include "client/cli/SignIn.h"
#include "client/cli/TableFile.h"
#include "client/cli/TerminalText.h"
#include "client/text/TextFold.h"
#include "contract/CodePage.h"
#include "contract/Errors.h"

namespace glossix::cli {

namespace {

// For example RowName(7, "HU") gives "id 7 HU".
std::string RowName(int32_t id, const std::string& lang) { return "id " + std::to_string(id) + " " + lang; }

void Print(std::FILE* out, const std::string& text) { std::fwrite(text.data(), 1, text.size(), out); }

// A failure to build the proxy, before any call is made, becomes a usage error that shows the
// first line of the message.
std::shared_ptr<client::IGlossixService> FirstProxy(const ServiceFactory& connect) {
  try {
    return connect();
  } catch (const std::exception& e) {
    throw CommandError(kExitUsage, MessageLine(e.what()));
  }
}

Dictionary FetchGroups(client::IGlossixService& service) {
  Dictionary groups;
  for (const client::TGroupPtr& group : service.getGroups())
    if (group) groups.AddGroup({group->id, Utf8FromWire(group->group)});
  return groups;
}

int32_t ResolveGroup(const Dictionary& groups, const std::string& value) {
  const GroupLookup lookup = groups.FindGroup(value);
  if (!lookup.gid) throw CommandError(kExitFailed, lookup.error);
  return *lookup.gid;
}

// Group names must stay unique, ignoring case, as the window's Groups
// dialog keeps them: files and --group name groups by them.
void RefuseTakenGroupName(const Dictionary& groups, const std::string& name, int32_t renamed) {
  // The new name is compared in its stored form and with case folded. The renamed id lets a group
  // keep a change of case of its own name, and add passes -1.
  const std::u16string folded = client::FoldCase(Utf8ToWide(StoredFormOf(name)));
  for (const GroupInfo& group : groups.Groups())
    if (client::FoldCase(Utf8ToWide(group.name)) == folded && group.id != renamed)
      throw CommandError(kExitFailed, "group " + std::to_string(group.id) + " has the name \"" + group.name +
                                          "\" already");
}

}  // namespace

Session::Session(const Invocation& inv, const CommandIo& io, const ServiceFactory& connect)
    : inv(inv), io(io), connect(connect), service(FirstProxy(connect)) {}

int GroupsCommand(Session& s) {
  for (const GroupInfo& group : FetchGroups(*s.service).Groups())
    Print(s.io.out, std::to_string(group.id) + "\t" + group.name + "\n");
  return kExitOk;
}

int AddGroupCommand(Session& s) {
  RefuseTakenGroupName(FetchGroups(*s.service), s.inv.text, -1);
  client::TGroupPtr group = s.service->addGroup(WireFromUtf8(s.inv.text));
  // A null group means the server refused the call.
  if (!group) throw CommandError(kExitFailed, "the server added no group (its operation log has the reason)");
  Print(s.io.out, std::to_string(group->id) + "\n");
  return kExitOk;
}

int RenameGroupCommand(Session& s) {
  RefuseTakenGroupName(FetchGroups(*s.service), s.inv.text, *s.inv.id);
  if (!s.service->modifyGroup(*s.inv.id, WireFromUtf8(s.inv.text)))
    throw CommandError(kExitFailed, "no group has the number " + std::to_string(*s.inv.id));
  return kExitOk;
}

int ListCommand(Session& s) {
  const Invocation& inv = s.inv;
  int32_t gid = -1;
  Dictionary rows;
  // Groups are fetched only when --group or --names needs them; rows are then added to the same
  // Dictionary.
  if (inv.group || inv.names) rows = FetchGroups(*s.service);
  if (inv.group) gid = ResolveGroup(rows, *inv.group);
  // An empty --match keeps every row; otherwise the text is folded for search before the test.
  const client::SearchText match(Utf8ToWide(inv.match.value_or("")));
  for (const client::TExpressionPtr& row : s.service->getWordsByGroupId(gid, inv.lang)) {
    if (!row) continue;
    std::string text = Utf8FromWire(row->value);
    if (!match.Empty() && !match.FoundIn(client::FoldForSearch(Utf8ToWide(text)))) continue;
    rows.AddRow({row->id, row->gid, LangFromWire(row->lang), std::move(text), 0});
  }
  for (const ExpressionRow& row : rows.Rows()) {
    const std::string group = inv.names ? EscapeListField(rows.GroupValue(row.gid)) : std::to_string(row.gid);
    Print(s.io.out, std::to_string(row.id) + "\t" + group + "\t" + EscapeListField(row.lang) + "\t" +
                        EscapeListField(row.text) + "\n");
  }
  return kExitOk;
}

int GetCommand(Session& s) {
  client::TExpressionPtr row = s.service->getWordById(*s.inv.id, s.inv.lang);
  if (!row) throw CommandError(kExitFailed, "no expression row " + RowName(*s.inv.id, s.inv.lang));
  Print(s.io.out, Utf8FromWire(row->value) + "\n");
  return kExitOk;
}

int AddCommand(Session& s) {
  const Invocation& inv = s.inv;
  const int32_t gid = ResolveGroup(FetchGroups(*s.service), *inv.group);
  // With --id, an existing row is refused instead of overwritten; without it, -1 is sent as the
  // id.
  if (inv.id && s.service->getWordById(*inv.id, inv.lang))
    throw CommandError(kExitFailed, RowName(*inv.id, inv.lang) + " exists already (modify changes it)");
  client::TExpressionPtr row = s.service->addExpression(inv.id.value_or(-1), inv.lang, gid, WireFromUtf8(inv.text));
  if (!row) throw CommandError(kExitFailed, "the server stored no row (its operation log has the reason)");
  Print(s.io.out, std::to_string(row->id) + "\n");
  return kExitOk;
}

int ModifyCommand(Session& s) {
  const Invocation& inv = s.inv;
  int32_t gid = 0;
  if (inv.group) {
    gid = ResolveGroup(FetchGroups(*s.service), *inv.group);
  } else {
    client::TExpressionPtr row = s.service->getWordById(*inv.id, inv.lang);
    if (!row) throw CommandError(kExitFailed, "no expression row " + RowName(*inv.id, inv.lang));
    gid = row->gid;
  }
  if (!s.service->modifyExpression(*inv.id, inv.lang, gid, WireFromUtf8(inv.text)))
    throw CommandError(kExitFailed, "no expression row " + RowName(*inv.id, inv.lang));
  return kExitOk;
}

int DeleteCommand(Session& s) {
  if (!s.service->deleteWord(*s.inv.id, s.inv.lang))
    throw CommandError(kExitFailed, "no expression row " + RowName(*s.inv.id, s.inv.lang));
  return kExitOk;
}

int ExportCommand(Session& s) {
  const Invocation& inv = s.inv;
  // CSV is the default format, and the header record comes first.
  const TableFormat format = inv.format.value_or(TableFormat::kCsv);
  const Dictionary dictionary = Dictionary::Fetch(*s.service);
  std::string out;
  AppendRecord(out, {"id", "group", "lang", "expression"}, format);
  // Exact texts by default, so that importing the file gives them back.
  const auto text = [&](std::string value) { return inv.forSpreadsheet ? ForSpreadsheet(std::move(value)) : value; };
  for (const ExpressionRow& row : dictionary.Rows())
    AppendRecord(out, {std::to_string(row.id), text(dictionary.GroupValue(row.gid)), row.lang, text(row.text)},
                 format);
  WriteOutput(inv.file, out, s.io.out);
  return kExitOk;
}

int ImportCommand(Session& s) {
  const Invocation& inv = s.inv;
  const ImportFile file = ReadImportFile(ReadInput(inv.file, s.io.in), inv.format, inv.encoding);
  Dictionary dictionary = Dictionary::Fetch(*s.service);
  int groupsAdded = 0;
  if (inv.createGroups) {
    // With --create-groups, missing groups are added before planning, and each one also goes into
    // the local copy so that the plan can resolve it.
    for (const std::string& name : MissingGroups(file, dictionary)) {
      client::TGroupPtr group = s.service->addGroup(WireFromUtf8(name));
      if (!group)
        throw CommandError(kExitFailed, "the server added no group \"" + name + "\" (its operation log has the reason)");
      dictionary.AddGroup({group->id, name});
      ++groupsAdded;
    }
  }
  const ImportPlan plan = PlanImport(file, std::move(dictionary), inv.update);

  // The bar starts with the lines that need no call already counted: 100 lines with 30 tasks start
  // at 70.
  const size_t total = static_cast<size_t>(file.records);
  ProgressBar bar(s.io.err, IsTerminal(s.io.err), total, total - plan.tasks.size());
  const RunResult run = RunImport(plan.tasks, inv.jobs, s.connect, [&](size_t done) { bar.Update(done); });
  bar.Clear();

  // Per-line reports on standard error, in line order; the summary on standard output.
  std::vector<LineError> reports = plan.failed;
  reports.insert(reports.end(), plan.skipped.begin(), plan.skipped.end());
  int added = 0, updated = 0, failed = static_cast<int>(plan.failed.size()), notDone = 0;
  // Outcomes are indexed like the tasks; a task neither done nor failed counts as not done.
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
  // A stable sort keeps the reports for the same line in their order.
  std::stable_sort(reports.begin(), reports.end(),
                   [](const LineError& a, const LineError& b) { return a.line < b.line; });
  for (const LineError& report : reports)
    Print(s.io.err, "line " + std::to_string(report.line) + ": " + report.reason + "\n");
  std::fflush(s.io.err);

  const int skipped = plan.unchanged + static_cast<int>(plan.skipped.size());
  // For example, "3 lines: 2 added, 0 updated, 1 skipped, 0 failed".
  std::string summary = std::to_string(file.records) + (file.records == 1 ? " line: " : " lines: ") +
                        std::to_string(added) + " added, " + std::to_string(updated) + " updated, " +
                        std::to_string(skipped) + " skipped, " + std::to_string(failed) + " failed";
  if (notDone > 0) summary += ", " + std::to_string(notDone) + " not done";
  if (groupsAdded > 0) summary += "; " + std::to_string(groupsAdded) + (groupsAdded == 1 ? " group" : " groups") + " added";
  Print(s.io.out, summary + "\n");
  std::fflush(s.io.out);
  // The summary is printed first, so an abort still shows what was done before it leaves with the
  // unreachable status.
  if (!run.abortReason.empty())
    throw CommandError(kExitUnreachable, run.abortReason + " (import stopped; run it again to finish)");
  return failed > 0 ? kExitFailed : kExitOk;
}

int RunInvocation(const Invocation& invocation, const CommandIo& io) {
  const client::ConnectionSettings settings = SettingsFor(invocation);
  // The SignIn is shared, so its Failure text can still be read after an EAbort ends a call.
  auto signIn = std::make_shared<SignIn>(UserPasswordSources(settings.userName));
  try {
    Session session(invocation, io, ConnectWith(settings, signIn));
    return invocation.command->run(session);
  } catch (const EAbort&) {
    // Only a sign-in ends a call this way.
    const std::string failure = signIn->Failure();
    throw CommandError(kExitSignIn, failure.empty() ? "sign-in cancelled" : failure);
  } catch (const ERemotableException& e) {
    throw CommandError(kExitFailed, "the service reported: " + MessageLine(e.what()));
  } catch (const ESOAPHTTPException& e) {
    throw CommandError(kExitUnreachable, MessageLine(e.what()));
  } catch (const glossix::Exception& e) {
    throw CommandError(kExitUnreachable, "the service's answer cannot be read: " + MessageLine(e.what()));
  }
}

}  // namespace glossix::cli
