/*
 * Implements and registers IWSDLPublish, the SOAP interface that lists port types and type
 * namespaces and hands out WSDL and schema documents. The interface description fixes the method
 * order, and TWSDLPublish::Invoke relies on that order by index. Results are sent back as wide
 * strings converted from the 8-bit or UTF-8 text of the registries and the document builders.
 * RegisterWSDLPublish enters the array type, the interface, its SOAP action and the class once per
 * process.
 */
#include "server/wsdl/WSDLPub.h"

#include <algorithm>
#include <mutex>

#include "contract/CodePage.h"
#include "contract/InterfaceTypes.h"
#include "contract/InvContext.h"
#include "contract/InvokableClassRegistry.h"
#include "contract/RecordFields.h"
#include "contract/RemotableTypeRegistry.h"
#include "contract/Scalars.h"
#include "server/wsdl/PublishedPortTypes.h"
#include "server/wsdl/WsdlDocument.h"
#include "server/wsdl/WSDLHTMLPublish.h"

namespace glossix::web {

namespace {

constexpr const char* kUnit = "WSDLPub";
constexpr const char* kIWSDLPublishGuid = "{7C1B5B0E-3E2A-4F65-9D8E-2A6B1C4E9F31}";

// Each 8-bit name becomes one wide string element of the array result.
Value WideArray(const std::vector<std::string>& items) {
  ValueArray out;
  for (const std::string& s : items) out.emplace_back(AnsiToWide(s));
  return Value{std::move(out)};
}

class TWSDLPublish : public TInvokableClass {
 public:
  // The index is the method's position in IWSDLPublishInfo, so the cases follow that order; an
  // unknown index leaves the result untouched.
  void Invoke(const InterfaceInfo&, int methodIndex, TInvContext& ctx) override {
    switch (methodIndex) {
      case 0: ctx.Result() = WideArray(GetPortTypeList()); break;
      // The wide string parameter is narrowed to 8-bit for the look-up, and the UTF-8 document is
      // widened back.
      case 1: ctx.Result() = Utf8ToWide(GetWSDLForPortType(WideToAnsi(std::get<std::u16string>(ctx.Param(0))))); break;
      case 2: ctx.Result() = WideArray(GetTypeSystemsList()); break;
      case 3: ctx.Result() = Utf8ToWide(GetXSDForTypeSystem(WideToAnsi(std::get<std::u16string>(ctx.Param(0))))); break;
      default: break;
    }
  }

 private:
  // Unlike the pages, this list includes interfaces without an implementing class, in registry
  // order.
  static std::vector<std::string> GetPortTypeList() {
    std::vector<std::string> names;
    for (const InterfaceEntry& e : InvRegistry().Interfaces()) names.push_back(e.info->name);
    return names;
  }

  // The object behind a SOAP call has no target namespace and no ports.
  static std::string GetWSDLForPortType(const std::string& portType) {
    auto entry = InvRegistry().EntryByName(portType);
    // An unknown port type yields an empty string rather than an error.
    return entry ? BuildWsdlDocument(*entry, "", {}) : "";
  }

  // Types that are registered on first use are registered before the look-up.
  static std::string GetXSDForTypeSystem(const std::string& typeSystem) {
    RegisterInterfaceTypes();
    return BuildSchemaDocument(typeSystem);
  }

  // Scalar entries are skipped; every other namespace appears once, in registry order, including
  // an empty one if it is registered.
  static std::vector<std::string> GetTypeSystemsList() {
    RegisterInterfaceTypes();
    std::vector<std::string> namespaces;
    for (const TypeEntry& e : RemTypeRegistry().Entries()) {
      if (e.isScalar) continue;
      if (std::find(namespaces.begin(), namespaces.end(), e.namespaceURI) == namespaces.end())
        namespaces.push_back(e.namespaceURI);
    }
    return namespaces;
  }
};

}  // namespace

const TypeInfo& TypeTWideStringDynArray() {
  // Built on the first call; it is entered under the publisher's namespace by RegisterWSDLPublish.
  static const TypeInfo t = MakeArrayType("TWideStringDynArray", "Types", TypeWideString());
  return t;
}

const InterfaceInfo& IWSDLPublishInfo() {
  const TypeInfo* w = &TypeWideString();
  const TypeInfo* list = &TypeTWideStringDynArray();
  // The method order here is the index order that Invoke switches on, so changing one means
  // changing the other.
  static const InterfaceInfo info = DescribeInterface("IWSDLPublish", kUnit, kIWSDLPublishGuid, {
      {"GetPortTypeList", {}, list},
      {"GetWSDLForPortType", {{"PortType", w}}, w},
      {"GetTypeSystemsList", {}, list},
      {"GetXSDForTypeSystem", {{"TypeSystem", w}}, w},
  });
  return info;
}

const ClassInfo& TWSDLPublishClass() {
  // The class is tied to the interface by its GUID, and its factory makes a new object on each
  // call.
  static const ClassInfo cls{"TWSDLPublish", {kIWSDLPublishGuid}, nullptr,
                             [] { return std::shared_ptr<TInvokableClass>(std::make_shared<TWSDLPublish>()); }};
  return cls;
}

void RegisterWSDLPublish() {
  static std::once_flag once;
  // call_once makes later or concurrent calls skip, or wait for, the one registration, so nothing
  // is added twice.
  std::call_once(once, [] {
    RemTypeRegistry().AddArrayType(TypeTWideStringDynArray(), kWSDLPublishNamespace, "TWideStringDynArray");
    InvRegistry().AddInterface(IWSDLPublishInfo(), kWSDLPublishNamespace, "", kWSDLPublishDocumentation);
    InvRegistry().AddActionPattern(IWSDLPublishInfo(), std::string(kWSDLPublishNamespace) + "-IWSDLPublish");
    InvRegistry().AddImplementation(TWSDLPublishClass());
  });
}

}  // namespace glossix::web
