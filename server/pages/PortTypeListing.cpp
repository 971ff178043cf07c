/*
 * Builds the /wsdl listing page line by line, each line ending in CRLF: the head and banner, a
 * four-column table header, then one row per port type. The last cell of each row links to that
 * port type's WSDL document.
 */
#include "server/pages/PortTypeListing.h"

#include "server/pages/HtmlEscape.h"
#include "server/pages/PageHeads.h"

namespace glossix::web {

std::string PortTypeListingPage(const std::string& programName, const std::string& baseAddress,
                                const std::string& routingPath, const std::vector<InterfaceEntry>& portTypes) {
  std::string page;
  auto line = [&page](const std::string& text) { page += text + "\r\n"; };
  auto cell = [&line](const std::string& content) { line("<td class=\"TblRow\">" + content + "</td>"); };

  const std::string program = HtmlEscape(programName);
  std::string path = routingPath;
  if (!path.empty() && path.back() == '/') path.pop_back();
  const std::string linkBase = HtmlEscape(baseAddress + path) + "/";

  line(ListingPageHead(program) + Banner(program, "WebService Listing"));
  line("<center><br>");
  line("<table border=1 cellspacing=1 cellpadding=2 >");
  line("<tr>");
  line("<td class=\"TblHdr\">Port Type</td>");
  line("<td class=\"TblHdr\">Namespace URI</td>");
  line("<td class=\"TblHdr\">Documentation</td>");
  line("<td class=\"TblHdr\">WSDL</td>");
  line("</tr>");
  for (const InterfaceEntry& e : portTypes) {
    const std::string name = HtmlEscape(e.info->name);
    line("<tr>");
    cell(name);
    cell(HtmlEscape(e.namespaceURI));
    // Empty documentation becomes &nbsp;, so the cell always has content.
    cell(e.documentation.empty() ? "&nbsp;" : HtmlEscape(e.documentation));
    cell("<a href=\"" + linkBase + name + "\">" + name + "</a>");
    line("</tr>");
  }
  line("</table>");
  line("</center>");
  line("</body></html>");
  return page;
}

}  // namespace glossix::web
