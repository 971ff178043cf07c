// Messages written by one side and read by the other, for every operation of
// the contract, with the real server and client declarations registered in
// the process registries: requests client -> server, responses server ->
// client with the multi-reference elements in the body and in the response
// element, faults server -> client.
#include <gtest/gtest.h>

#include "contract/CodePage.h"
#include "contract/Errors.h"
#include "contract/GlossixServiceIntf.h"
#include "contract/IGlossixSrvc.h"
#include "contract/InvokableClassRegistry.h"
#include "contract/RecordFields.h"
#include "contract/soap/OPToSoapDomConvert.h"
#include "contract/soap/SoapFault.h"

namespace glossix {
namespace {

// A text with markup characters and bytes above 0x7F (the UTF-8 bytes of ő).
const std::string kServerText = "Fish & <Chips> \xC5\x91";
// The client's side of kServerText: each byte above 0x7F appears as a code unit of the same value.
// Record results must arrive as exactly this text, and requests send it as a client parameter.
const std::u16string kClientText = u"Fish & <Chips> \u00C5\u0091";

// The server and client declarations are separate tables, so each side looks up its own index by
// name rather than sharing one.
int ServerIndex(const std::string& name) { return GetMethodByName(server::IGlossixServiceInfo(), name); }
int ClientIndex(const std::string& name) { return GetMethodByName(client::IGlossixServiceInfo(), name); }

// The bool parameter decides where the server writes multi-reference elements: in the body (true)
// or in the response element (false).
class SoapRoundTripTest : public ::testing::TestWithParam<bool> {
 protected:
  // Both declarations go into the same process registries, so one process can write as one side
  // and read as the other.
  static void SetUpTestSuite() {
    server::RegisterGlossixServiceIntf();
    client::RegisterIGlossixSrvc();
  }
  // The server's setting: references in the body (parameter true) or in the response element.
  TOPToSoapDomConvert ServerConverter() const {
    // The server always sends multi-reference objects and tries every schema; only the place of
    // the references changes with the parameter.
    TOPToSoapDomConvert c;
    c.Options = {soSendMultiRefObj, soTryAllSchema};
    c.Options.Set(soRootRefNodesToBody, GetParam());
    return c;
  }
  // Writes the server's result of `name` and reads it on the client.
  TInvContext ServerToClient(const std::string& name, Value result) const {
    // The result is taken by value and moved into the server's context, which WriteResponse then
    // reads.
    TInvContext serverCtx(server::IGlossixServiceInfo().methods[ServerIndex(name)]);
    serverCtx.Result() = std::move(result);
    std::string bytes = ServerConverter().WriteResponse(server::IGlossixServiceInfo(), ServerIndex(name), serverCtx);
    // The client reads with a default converter, so the server's options must not be needed to
    // read its own output.
    TOPToSoapDomConvert client;
    TInvContext clientCtx(client::IGlossixServiceInfo().methods[ClientIndex(name)]);
    client.ReadResponse(bytes, client::IGlossixServiceInfo(), ClientIndex(name), clientCtx);
    return clientCtx;
  }
};

server::TGroupPtr ServerGroup(int id, std::string name) {
  auto g = std::make_shared<server::TGroup>();
  g->id = id;
  g->group = std::move(name);
  return g;
}

server::TExpressionPtr ServerExpression(int id, int gid, std::string lang, std::string value) {
  auto e = std::make_shared<server::TExpression>();
  e->id = id;
  e->gid = gid;
  e->lang = std::move(lang);
  e->value = std::move(value);
  return e;
}

// Each request is written by a default client converter and read by the server converter. The
// parameter values must arrive unchanged and in the same order.
TEST_P(SoapRoundTripTest, RequestsFromClientToServer) {
  struct Case {
    std::string operation;
    // The types are those both sides must agree on: UTF-16 text for names and expressions, 8-bit
    // text for lang, 32-bit integers for ids.
    std::vector<Value> args;  // in the shared parameter order
  } cases[] = {
      {"addGroup", {kClientText}},
      {"modifyGroup", {int32_t{7}, std::u16string(u"")}},
      {"addExpression", {int32_t{-1}, std::string("HU"), int32_t{3}, kClientText}},
      {"modifyExpression", {int32_t{2147483647}, std::string("EN"), int32_t{-2147483647 - 1}, std::u16string(u"x")}},
      {"getGroups", {}},
      {"getWordById", {int32_t{0}, std::string("")}},
      {"getWordsByGroupId", {int32_t{3}, std::string("\xE9&<")}},
      {"deleteWord", {int32_t{5}, std::string("EN")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    TInvContext clientCtx(client::IGlossixServiceInfo().methods[ClientIndex(c.operation)]);
    for (size_t i = 0; i < c.args.size(); ++i) clientCtx.Param(i) = c.args[i];
    TOPToSoapDomConvert client;
    std::string bytes = client.WriteRequest(client::IGlossixServiceInfo(), ClientIndex(c.operation), clientCtx);

    TInvContext serverCtx;
    int index = ServerConverter().ReadRequest(bytes, server::IGlossixServiceInfo(), serverCtx);
    ASSERT_EQ(index, ServerIndex(c.operation));
    // ReadRequest must also leave the context pointing at the server's own method entry for the
    // index it returns.
    EXPECT_EQ(serverCtx.Method(), &server::IGlossixServiceInfo().methods[index]);
    ASSERT_EQ(serverCtx.Params().size(), c.args.size());
    for (size_t i = 0; i < c.args.size(); ++i) EXPECT_TRUE(serverCtx.Param(i) == c.args[i]) << "parameter " << i;
  }
}

TEST_P(SoapRoundTripTest, RecordResultsFromServerToClient) {
  for (const std::string op : {"addGroup", "modifyGroup"}) {
    SCOPED_TRACE(op);
    auto group = FromValueRecord<client::TGroup>(ServerToClient(op, RecordPtr(ServerGroup(4, kServerText))).Result());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->id, 4);
    EXPECT_EQ(group->group, kClientText);
    // A null record result must also reach the client as a null record.
    EXPECT_FALSE(FromValueRecord<client::TGroup>(ServerToClient(op, RecordPtr()).Result()));
  }
  for (const std::string op : {"addExpression", "modifyExpression", "getWordById"}) {
    SCOPED_TRACE(op);
    auto expr = FromValueRecord<client::TExpression>(
        ServerToClient(op, RecordPtr(ServerExpression(12, -3, "HU", kServerText))).Result());
    ASSERT_TRUE(expr);
    EXPECT_EQ(expr->id, 12);
    EXPECT_EQ(expr->gid, -3);
    EXPECT_EQ(expr->lang, u"HU");
    EXPECT_EQ(expr->value, kClientText);
    EXPECT_FALSE(FromValueRecord<client::TExpression>(ServerToClient(op, RecordPtr()).Result()));
  }
}

TEST_P(SoapRoundTripTest, ArrayResultsFromServerToClient) {
  // A null entry between two groups keeps its place, so the client sees three entries with the
  // middle one null.
  auto groups = FromValueArray<client::TGroup>(
      ServerToClient("getGroups", ToValueArray(server::TArrayOfGroup{ServerGroup(4, "Colours"), nullptr,
                                                                     ServerGroup(9, kServerText)}))
          .Result());
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0]->id, 4);
  EXPECT_EQ(groups[0]->group, u"Colours");
  EXPECT_FALSE(groups[1]);
  EXPECT_EQ(groups[2]->group, kClientText);

  // The same record twice arrives as one object twice.
  auto shared = ServerExpression(1, 2, "EN", "apple");
  auto words = FromValueArray<client::TExpression>(
      ServerToClient("getWordsByGroupId", ToValueArray(server::TArrayOfExpression{shared, shared})).Result());
  ASSERT_EQ(words.size(), 2u);
  // Both entries must be the same client object, not two equal copies.
  EXPECT_EQ(words[0], words[1]);
  EXPECT_EQ(words[0]->value, u"apple");

  for (const std::string op : {"getGroups", "getWordsByGroupId"}) {
    SCOPED_TRACE(op);
    // An empty array must come back as a ValueArray that holds nothing, not as an empty Value.
    const Value result = ServerToClient(op, ValueArray{}).Result();
    ASSERT_TRUE(std::holds_alternative<ValueArray>(result));
    EXPECT_TRUE(std::get<ValueArray>(result).empty());
  }
}

TEST_P(SoapRoundTripTest, BooleanResultFromServerToClient) {
  // deleteWord's bool result is checked for both values.
  for (bool value : {true, false}) EXPECT_TRUE(ServerToClient("deleteWord", value).Result() == Value{value});
}

TEST_P(SoapRoundTripTest, FaultsFromServerToClient) {
  struct Case {
    const char* name;
    // Builds the fault bytes. FixedFaultText ignores the converter.
    std::function<std::string(TOPToSoapDomConvert&)> write;
    std::string message, code, actor;
    bool hasDetail;
  } cases[] = {
      {"ordinary error", [](auto& c) { return c.WriteFault(EConvertError("'x' is not a valid integer value \xE9")); },
       "'x' is not a valid integer value \xE9", "SOAP-ENV:Server", "", false},
      {"remote error",
       [](auto& c) { return c.WriteFault(ERemotableException("header refused", "MustUnderstand", "urn:a")); },
       "header refused", "SOAP-ENV:MustUnderstand", "urn:a", true},
      {"fixed fault text", [](auto&) { return FixedFaultText("Interface not found & gone"); },
       "Interface not found & gone", "SOAP-ENV:Server", "", false},
  };
  // Every fault is read while the client expects getGroups, and must surface as
  // ERemotableException.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOPToSoapDomConvert server = ServerConverter();
    std::string bytes = c.write(server);
    TOPToSoapDomConvert client;
    TInvContext ctx(client::IGlossixServiceInfo().methods[client::opGetGroups]);
    try {
      client.ReadResponse(bytes, client::IGlossixServiceInfo(), client::opGetGroups, ctx);
      ADD_FAILURE() << "no error raised";
    } catch (const ERemotableException& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
      // An ordinary error gets the code SOAP-ENV:Server. A remote error keeps its own code under
      // the SOAP-ENV prefix and keeps its actor.
      EXPECT_EQ(e.FaultCode(), c.code);
      EXPECT_EQ(e.FaultActor(), c.actor);
      // Only the remote error carries a detail, and it must start with the exception's own
      // element.
      EXPECT_EQ(e.FaultDetail().find("<detail><NS1:ERemotableException") == 0, c.hasDetail) << e.FaultDetail();
    }
  }
}

// The name generator appends InBody or InResponseElement to each test name.
INSTANTIATE_TEST_SUITE_P(References, SoapRoundTripTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "InBody" : "InResponseElement"; });

}  // namespace
}  // namespace glossix
