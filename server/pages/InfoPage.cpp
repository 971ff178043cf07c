/*
 * Builds the service information page as one HTML string on each call: the head and banner, a port
 * type table, and optionally the registered types table. The port type table lists every port type
 * with links to its detail view and its WSDL document. When intf names one port type exactly, the
 * table shows only that one, with its namespace and full method signatures. Outside text is
 * escaped once at its entry point, so the helpers receive the program name and the base address
 * already escaped.
 */
#include "server/pages/InfoPage.h"

#include <vector>

#include "contract/InterfaceTypes.h"
#include "contract/RemotableTypeRegistry.h"
#include "server/pages/HtmlEscape.h"
#include "server/pages/PageHeads.h"

namespace glossix::web {

namespace {

constexpr const char* kCrLf = "\r\n";

// The type's XML name as the type registry gives it; nullopt when unregistered.
std::optional<std::string> XmlTypeName(const TypeInfo* type) {
  if (type == nullptr) return std::nullopt;
  auto name = RemTypeRegistry().XmlNameOf(*type);
  if (!name) return std::nullopt;
  return name->second;
}

std::string ResultText(const MethodInfo& method) {
  auto name = XmlTypeName(method.result);
  return HtmlEscape(name ? *name : "void") + " ";
}

std::string Signature(const MethodInfo& method) {
  std::string params;
  for (size_t i = 0; i < method.params.size(); ++i) {
    const ParamInfo& p = method.params[i];
    auto type = XmlTypeName(p.type);
    // The ", " separator sits in a name span ahead of every parameter after the first. For
    // example, parameters a and b with XML names int and string show as "f(int a, string b)".
    params += std::string("<span class=\"MethName\">") + (i == 0 ? "" : ", ") +
              "</span><span class=\"ParmName\">" + HtmlEscape(type ? *type : "????") +
              "</span><span class=\"MethName\">&nbsp;" + HtmlEscape(p.name) + "</span>";
  }
  return "<span class=\"MethName\">" + HtmlEscape(method.name) + "(</span>" + params +
         "<span class=\"MethName\">)</span>";
}

// The heading row of the port type table around `content`.
std::string HeadingRow(const std::string& content) {
  return std::string("<tr><td width=\"1%\" class=\"Info\">&nbsp;</td><td width=\"99%\" class=\"Info\">") + kCrLf +
         content + "</td></tr>" + kCrLf + "<tr><td>&nbsp;</td><td>&nbsp;</td></tr>" + kCrLf;
}

std::string PortTypeRow(const InterfaceEntry& e, const std::string& base, bool detail) {
  const std::string name = HtmlEscape(e.info->name);
  std::string row = "<tr><td width=\"1%\">&nbsp;</td><td width=\"99%\"><ul>";
  // The detail view shows the name as plain text; the overview links it to the base address with
  // the name as intf.
  if (detail)
    row += std::string("<li>") + kCrLf + "<span class=\"IntfName\">" + name + "</span>" + kCrLf;
  else
    row += std::string("<li>") + kCrLf + "<a class=\"IntfName\" href=\"" + base + "?intf=" + name + "\">" + name +
           "</a>" + kCrLf;
  row += "<span class=\"WSDL\">[</span><a class=\"WSDL\" href=\"" + base + "/wsdl/" + name +
         "\">WSDL</a><span class=\"WSDL\">]</span>" + kCrLf;
  if (detail) row += "&nbsp;<span class=\"Namespace\">(" + HtmlEscape(e.namespaceURI) + ")</span>" + kCrLf;
  if (!e.documentation.empty())
    row += std::string("<table><tr><td width=\"2%\">&nbsp;</td><td>") + kCrLf + "<span class=\"Tip\">" +
           HtmlEscape(e.documentation) + "</span></td></tr></table>" + kCrLf;
  const auto& methods = e.info->methods;
  if (!methods.empty()) {
    // The detail view gives one table row per method, with its result type and signature; the
    // overview lists only the method names, each in a nested list.
    if (detail) {
      row += std::string("<table>") + kCrLf;
      for (const MethodInfo& m : methods)
        row += "<tr><td width=\"10%\" class=\"MethName\">&nbsp;</td><td class=\"ParmName\">" + ResultText(m) +
               "</td><td>" + Signature(m) + "</td></tr>" + kCrLf;
      row += std::string("</table>") + kCrLf;
    } else {
      for (const MethodInfo& m : methods)
        row += "<ul><li><span class=\"MethName\">" + HtmlEscape(m.name) + "</span></li></ul>";
    }
  }
  return row + "</li></ul></td></tr>";
}

std::string PortTypeList(const std::string& programName, const std::string& base, const std::string& intf,
                         const std::vector<InterfaceEntry>& portTypes) {
  // With no port types the result is an empty string, so there is no table, heading or
  // WS-Inspection link.
  if (portTypes.empty()) return "";
  const InterfaceEntry* selected = nullptr;
  // There is no break, so a name published twice selects the last matching entry; an intf that
  // matches none gives the overview.
  for (const InterfaceEntry& e : portTypes)
    if (e.info->name == intf) selected = &e;

  std::string list = std::string("<br><table width=\"100%\" border=0 cellpadding=1 cellspacing=0>") + kCrLf;
  if (selected != nullptr)
    list += HeadingRow("<a href=\"" + base + "\">" + programName + "</a>&nbsp;&gt;&nbsp;<span class=\"Off\">" +
                       HtmlEscape(selected->info->name) + "</span>");
  else
    list += HeadingRow(programName + " - PortTypes:");
  if (selected != nullptr) {
    list += PortTypeRow(*selected, base, true);
  } else {
    for (const InterfaceEntry& e : portTypes) list += PortTypeRow(e, base, false);
    list += HeadingRow(
        "WSIL:&nbsp;&nbsp;<span class=\"Tip\">Link to WS-Inspection document of Services <a href=\"" + base +
        "/inspection.wsil\">here</a></span>");
  }
  return list + "</table>";
}

const char* KindName(TypeKind kind) {
  switch (kind) {
    // Each kind maps to a fixed label in parentheses. Record gives none because its row shows the
    // type name in that column instead, and a kind outside these cases falls through to
    // "(tkUnknown)".
    case TypeKind::Integer: return "(tkInteger)";
    case TypeKind::String: return "(tkLString)";
    case TypeKind::WideString: return "(tkWString)";
    case TypeKind::Boolean: return "(tkEnumeration)";
    case TypeKind::Record: return "";  // a class shows its class name instead
    case TypeKind::Array: return "(tkDynArray)";
  }
  return "(tkUnknown)";
}

// The registered types, one row each in registration order. The Address
// column numbers each type description by its first place in the registry,
// so that types sharing a description share the number.
std::string RegisteredTypesTable() {
  // The registry is read only after RegisterInterfaceTypes has run, on every call.
  RegisterInterfaceTypes();
  const std::vector<TypeEntry> entries = RemTypeRegistry().Entries();
  if (entries.empty()) return "";
  std::string table =
      "<a name=\"types\"></a><center><h3>Registered Types</h3><table cellpadding=2 cellspacing=1 border=0><tr><td "
      "class=\"TblHdr\">Type</td><td class=\"TblHdr\">XML Name</td><td class=\"TblHdr\">Namespace</td><td "
      "class=\"TblHdr\">Class</td><td class=\"TblHdr\">Address</td><td class=\"TblHdr\">ExtName</td></tr>";
  for (size_t i = 0; i < entries.size(); ++i) {
    const TypeEntry& e = entries[i];
    // For example, entries A, B and C, where C has the same type description pointer as A, are
    // numbered 1, 2 and 1; the inner scan makes this quadratic in the entry count.
    size_t number = i + 1;
    for (size_t j = 0; j < i; ++j)
      if (entries[j].type == e.type) {
        number = j + 1;
        break;
      }
    // Rows alternate starting with TblRow1, which gives the two row backgrounds defined in the
    // style sheet.
    const std::string cls = i % 2 == 0 ? "TblRow1" : "TblRow0";
    const std::string cell = "<td class=\"" + cls + "\">";
    const bool isClass = e.type->kind == TypeKind::Record;
    table += "<tr>" + cell + HtmlEscape(e.type->name) + "</td>" + cell + HtmlEscape(e.xmlName) + "</td>" + cell +
             HtmlEscape(e.namespaceURI) + "</td>" + cell + HtmlEscape(isClass ? e.type->name : "") + " " +
             KindName(e.type->kind) + "</td>" + cell + std::to_string(number) + "</td>" + cell +
             HtmlEscape(e.externalName) + "</td></tr>";
  }
  return table + "</table></center>";
}

}  // namespace

std::string InformationPage(const std::string& programName, const std::string& baseAddress,
                            const std::string& intf, bool withTypes,
                            const std::vector<InterfaceEntry>& portTypes) {
  std::string types;
  if (withTypes) {
    // Any thrown value is caught, not only a std::exception. types stays empty because it is
    // assigned only when the table is built without error.
    try {
      types = RegisteredTypesTable();
    } catch (...) {
      types.clear();  // the page goes out without the table
    }
  }
  // programName is escaped once here and handed on escaped, which is why PortTypeList and Banner
  // insert it unchanged. intf stays raw because it is only compared with port type names.
  const std::string program = HtmlEscape(programName);
  return InfoPageHead(program) + Banner(program, "Service Info Page") +
         PortTypeList(program, HtmlEscape(baseAddress), intf, portTypes) + types + "</body></html>";
}

}  // namespace glossix::web
