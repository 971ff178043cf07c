/*
 * Builds the WS-Inspection document, with one service per published port type carrying its
 * documentation, its name and the location of its WSDL.
 */
#include "server/wsdl/WSInspection.h"

#include "contract/CodePage.h"
#include "contract/TextUtil.h"
#include "contract/xml/XmlDocument.h"
#include "server/wsdl/PublishedPortTypes.h"
#include "server/wsdl/WsdlNamespaces.h"

namespace glossix::web {

std::string BuildWSInspectionDocument(const std::string& baseAddress) {
  xml::XmlDocument doc;
  xml::XmlNode inspection = doc.CreateDocumentElement("inspection", kWsInspectionNamespace);
  for (const InterfaceEntry& e : PublishedPortTypes()) {
    xml::XmlNode service = inspection.AppendElement("service", kWsInspectionNamespace);
    service.AppendElement("abstract", kWsInspectionNamespace).SetText(AnsiToUtf8(e.documentation));
    service.AppendElement("name", kWsInspectionNamespace)
        .SetText(AnsiToUtf8(e.externalName.empty() ? e.info->name : e.externalName));
    xml::XmlNode description = service.AppendElement("description", kWsInspectionNamespace);
    description.SetAttribute("referencedNamespace", kWsdlNamespace);
    description.SetAttribute("location", AnsiToUtf8(baseAddress + "/wsdl/" + e.info->name));
  }
  // The text is made to end in a newline and then given CR LF line ends, so "<a>\n</a>" becomes
  // "<a>\r\n</a>\r\n".
  std::string text = doc.Serialize({.indent = true});
  if (!text.empty() && text.back() != '\n') text += '\n';
  return ReplaceAll(std::move(text), "\n", "\r\n");
}

}  // namespace glossix::web
