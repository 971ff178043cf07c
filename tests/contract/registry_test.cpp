// The registries' derived names on the server equal the client's registered
// ones; binding of SOAP actions; operation look-up by name; both programs'
// operations from the one operation table.
#include <gtest/gtest.h>

#include "contract/GlossixOperations.h"
#include "contract/GlossixServiceIntf.h"
#include "contract/IGlossixSrvc.h"
#include "contract/InvokableClassRegistry.h"
#include "contract/RemotableTypeRegistry.h"

namespace glossix {
namespace {

// The server's names come from registry defaults, and the client's from the namespace, encoding
// and action pattern passed in explicitly. The test checks that they agree, so a request from one
// side is recognised by the other. "%operationName%" in the pattern is replaced by the operation,
// giving "...IGlossixService#getWordsByGroupId".
TEST(RegistryTest, ServerDerivesTheNamesTheClientRegisters) {
  TInvokableClassRegistry invRegistry;
  TRemotableTypeRegistry typeRegistry;
  invRegistry.AddInterface(server::IGlossixServiceInfo());
  const std::string serverNs = invRegistry.GetNamespace(server::IGlossixServiceInfo());
  const std::string serverAction =
      invRegistry.GetActionURIOfInfo(server::IGlossixServiceInfo(), "getWordsByGroupId");
  // XmlNameOf returns an optional pair of namespace and type name. The ASSERT_TRUE below stops the
  // test before either is dereferenced if a type is unregistered.
  auto serverType = typeRegistry.XmlNameOf(server::TypeTExpression());
  auto serverArray = typeRegistry.XmlNameOf(server::TypeTArrayOfGroup());

  TInvokableClassRegistry clientInv;
  clientInv.AddInterface(client::IGlossixServiceInfo(), "urn:GlossixServiceIntf-IGlossixService", "utf-8");
  clientInv.AddActionPattern(client::IGlossixServiceInfo(),
                             "urn:GlossixServiceIntf-IGlossixService#%operationName%");

  EXPECT_EQ(serverNs, "urn:GlossixServiceIntf-IGlossixService");
  EXPECT_EQ(serverNs, clientInv.GetNamespace(client::IGlossixServiceInfo()));
  EXPECT_EQ(serverAction, "urn:GlossixServiceIntf-IGlossixService#getWordsByGroupId");
  EXPECT_EQ(serverAction, clientInv.GetActionURIOfInfo(client::IGlossixServiceInfo(), "getWordsByGroupId"));
  ASSERT_TRUE(serverType && serverArray);
  EXPECT_EQ(serverType->first, "urn:GlossixServiceIntf");
  EXPECT_EQ(serverType->second, "TExpression");
  EXPECT_EQ(serverArray->second, "TArrayOfGroup");
  // The reverse look-up must return the very descriptor object, compared by address rather than by
  // content.
  EXPECT_EQ(typeRegistry.TypeByXmlName("urn:GlossixServiceIntf", "TExpression"), &server::TypeTExpression());
}

// The first registration fixes the entry: a second one with another namespace neither replaces it
// nor adds a duplicate.
TEST(RegistryTest, SecondAddInterfaceChangesNothing) {
  TInvokableClassRegistry registry;
  registry.AddInterface(server::IGlossixServiceInfo());
  registry.AddInterface(server::IGlossixServiceInfo(), "urn:other");
  EXPECT_EQ(registry.GetNamespace(server::IGlossixServiceInfo()), "urn:GlossixServiceIntf-IGlossixService");
  EXPECT_EQ(registry.Interfaces().size(), 1u);
}

// An action binds with or without surrounding quotes and with or without a "#operation" suffix.
// The namespace part must match exactly and with its case, so a lower-case letter or an extra
// trailing character fails.
TEST(RegistryTest, BindsSoapActionsByTheirKey) {
  TInvokableClassRegistry registry;
  registry.AddInterface(server::IGlossixServiceInfo());
  struct Case {
    const char* action;
    bool binds;
  } cases[] = {
      {"\"urn:GlossixServiceIntf-IGlossixService#deleteWord\"", true},
      {"urn:GlossixServiceIntf-IGlossixService#getWordById", true},
      {"urn:GlossixServiceIntf-IGlossixService", true},
      {"\"urn:GlossixServiceIntf-IGlossixService\"", true},
      {"urn:glossixServiceIntf-IGlossixService#getGroups", false},
      {"urn:GlossixServiceIntf-IGlossixServiceX", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    EXPECT_EQ(registry.BindSoapAction(c.action).has_value(), c.binds);
  }
}

// derived lists no GUID itself but points to impl, which lists the interface's GUID. Registered
// before the interface, derived is matched when the interface arrives. Once an entry has a match,
// a class added later does not replace it.
TEST(RegistryTest, ImplementingClassIsMatchedFromEitherSide) {
  static const ClassInfo impl{"TGlossixService", {server::kIGlossixServiceGuid}, nullptr, nullptr};
  static const ClassInfo derived{"TDerived", {}, &impl, nullptr};
  TInvokableClassRegistry first;
  first.AddImplementation(derived);
  first.AddInterface(server::IGlossixServiceInfo());
  EXPECT_EQ(first.Entry(server::IGlossixServiceInfo())->implementation, &derived);

  TInvokableClassRegistry later;
  later.AddInterface(server::IGlossixServiceInfo());
  later.AddImplementation(impl);
  later.AddImplementation(derived);
  EXPECT_EQ(later.Entry(server::IGlossixServiceInfo())->implementation, &impl);
}

// Names compare without case. A given count prefers an entry with that many parameters; if none
// fits, the search repeats without the count, so getGroups is found at 4 even with count 3. In the
// two-entry table "f" and "F" collide: count 1 picks index 1, while no count gives -1.
TEST(RegistryTest, OperationByNameIgnoresCaseAndUsesTheParameterCount) {
  const InterfaceInfo& intf = server::IGlossixServiceInfo();
  EXPECT_EQ(GetMethodByName(intf, "GETGROUPS", 0), 4);
  EXPECT_EQ(GetMethodByName(intf, "getgroups", 3), 4);  // no fit: searched again without the count
  EXPECT_EQ(GetMethodByName(intf, "deleteWord"), 7);
  EXPECT_EQ(GetMethodByName(intf, "getColours"), -1);

  InterfaceInfo overloaded;
  overloaded.methods = {{"f", {}, nullptr}, {"F", {{"a", nullptr}}, nullptr}};
  EXPECT_EQ(GetMethodByName(overloaded, "f", 1), 1);
  EXPECT_EQ(GetMethodByName(overloaded, "f"), -1);
}

// The client's table orders operations differently and has its own GUID, so only names can carry
// the match between the two sides.
TEST(RegistryTest, ClientOrderAndIdentifierDoNotChangeNames) {
  EXPECT_EQ(client::IGlossixServiceInfo().methods[6].name, "deleteWord");
  EXPECT_EQ(server::IGlossixServiceInfo().methods[6].name, "getWordsByGroupId");
  EXPECT_NE(client::IGlossixServiceInfo().guid, server::IGlossixServiceInfo().guid);
}

// ClientOperationIndex maps each server operation name to a position in the client's table. The
// entry there must have the same name, the same parameter names and types in order, and the same
// result name. at() throws on an out-of-range index, which fails the test.
TEST(RegistryTest, ClientIndexesNameTheServersOperationsWithTheSameParameters) {
  const InterfaceInfo& server = server::IGlossixServiceInfo();
  const InterfaceInfo& client = client::IGlossixServiceInfo();
  ASSERT_EQ(server.methods.size(), client.methods.size());
  for (const MethodInfo& op : server.methods) {
    SCOPED_TRACE(op.name);
    const MethodInfo& own = client.methods.at(ClientOperationIndex(op.name));
    EXPECT_EQ(own.name, op.name);
    ASSERT_EQ(own.params.size(), op.params.size());
    for (size_t k = 0; k < op.params.size(); ++k) {
      EXPECT_EQ(own.params[k].name, op.params[k].name);
      EXPECT_EQ(own.params[k].type, op.params[k].type);
    }
    EXPECT_EQ(own.result->name, op.result->name);
  }
}

}  // namespace
}  // namespace glossix
