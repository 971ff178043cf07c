// Arrays of records written as text straight into the message give exactly
// the bytes of the node-by-node writer: with the multi-reference elements in
// the response element and in the body, texts with every character the
// serializer treats specially, empty and repeated entries, records written
// before the array, a class without fields and a class in a namespace of its
// own; classes the text writer does not take go node by node, and an entry
// that is no record raises the same error either way.
#include <gtest/gtest.h>

#include <random>

#include "contract/Errors.h"
#include "contract/GlossixServiceIntf.h"
#include "contract/IGlossixSrvc.h"
#include "contract/InvokableClassRegistry.h"
#include "contract/RecordFields.h"
#include "contract/RemotableTypeRegistry.h"
#include "contract/Scalars.h"
#include "contract/soap/OPToSoapDomConvert.h"

namespace glossix {
namespace {

// A record without fields, in a namespace of its own.
class TNote : public TRemotable {
 public:
  const TypeInfo& ClassType() const override;
};
const TypeInfo& TypeTNote() {
  static const TypeInfo t = MakeRecordType<TNote>("TNote", "ArrayWriteTest", {});
  return t;
}
const TypeInfo& TNote::ClassType() const { return TypeTNote(); }

// A record with a record field: not one for the text writer.
class TLabelled : public TRemotable {
 public:
  int32_t id = 0;
  RecordPtr label;
  const TypeInfo& ClassType() const override;
};
const TypeInfo& TypeTLabelled() {
  static const TypeInfo t = [] {
    FieldInfo label{"label", &server::TypeTGroup(),
                    [](const TRemotable& r) { return Value{static_cast<const TLabelled&>(r).label}; },
                    [](TRemotable& r, const Value& v) { static_cast<TLabelled&>(r).label = std::get<RecordPtr>(v); }};
    return MakeRecordType<TLabelled>("TLabelled", "ArrayWriteTest",
                                     {IntegerField<TLabelled>("id", &TLabelled::id), label});
  }();
  return t;
}
const TypeInfo& TLabelled::ClassType() const { return TypeTLabelled(); }

// A class that is no record.
class TNotARecord : public TRemotable {
 public:
  const TypeInfo& ClassType() const override {
    static const TypeInfo t = [] {
      TypeInfo i;
      i.kind = TypeKind::Integer;
      i.name = "TNotARecord";
      return i;
    }();
    return t;
  }
};

// A client-side request with a record and an array of records: the array's
// records may have been written already as the first parameter.
const InterfaceInfo& ITestListsInfo() {
  static const InterfaceInfo info = [] {
    InterfaceInfo intf;
    intf.name = "ITestLists";
    intf.unitName = "ArrayWriteTest";
    intf.guid = "{0B0E5A52-3F4C-4C5E-9A0E-6D1B2C3D4E5F}";
    intf.methods = {{"put", {{"first", &client::TypeTGroup()}, {"list", &client::TypeTArrayOfGroup()}}, nullptr}};
    return intf;
  }();
  return info;
}

// Texts with markup characters, quotes, tabs, line ends, control characters,
// NUL and bytes above 0x7F.
const std::string kTexts[] = {"",
                              "Colours",
                              "Fish & <Chips> > \"quoted\" 'single'",
                              std::string("cut\0here", 8),
                              std::string("\0", 1),
                              "tab\tline\nreturn\r\x01\x1F\x7F end",
                              "\xC5\x91 \xFF\x80 \xE9t\xE9",
                              "]]> <![CDATA[ &amp; &#13;"};

server::TExpressionPtr Expression(int id, int gid, std::string lang, std::string value) {
  auto e = std::make_shared<server::TExpression>();
  e->id = id;
  e->gid = gid;
  e->lang = std::move(lang);
  e->value = std::move(value);
  return e;
}

class SoapArrayWriteTest : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() {
    server::RegisterGlossixServiceIntf();
    client::RegisterIGlossixSrvc();
    RemTypeRegistry().AddRecordType(TypeTNote(), "urn:ArrayWriteTest-notes", "TNote");
    RemTypeRegistry().AddRecordType(TypeTLabelled(), "urn:ArrayWriteTest", "TLabelled");
    InvRegistry().AddInterface(ITestListsInfo(), "urn:ArrayWriteTest-ITestLists", "utf-8");
  }
  // The server's converter, multi-reference elements in the body (parameter true) or not.
  TOPToSoapDomConvert Server(bool direct) const {
    TOPToSoapDomConvert c;
    c.Options = {soSendMultiRefObj, soTryAllSchema};
    c.Options.Set(soRootRefNodesToBody, GetParam());
    c.DirectRecordArrays = direct;
    return c;
  }
  // The response of `method` with `result`, written both ways; they must agree.
  void ExpectSameResponse(int method, const Value& result) {
    TInvContext ctx(server::IGlossixServiceInfo().methods[method]);
    ctx.Result() = result;
    std::string nodes = Server(false).WriteResponse(server::IGlossixServiceInfo(), method, ctx);
    std::string text = Server(true).WriteResponse(server::IGlossixServiceInfo(), method, ctx);
    EXPECT_EQ(text, nodes);
  }
};

constexpr int kGetGroups = 4;
constexpr int kGetWordsByGroupId = 6;

TEST_P(SoapArrayWriteTest, ExpressionsWithEveryKindOfText) {
  server::TArrayOfExpression list;
  int id = 0;
  for (const std::string& lang : {std::string("HU"), std::string(), std::string("E\xD6")})
    for (const std::string& text : kTexts) {
      ++id;
      list.push_back(Expression(id, -id, lang, text));
    }
  ExpectSameResponse(kGetWordsByGroupId, ToValueArray(list));
}

TEST_P(SoapArrayWriteTest, EmptyArraysEmptyEntriesAndRepeatedRecords) {
  auto colours = std::make_shared<server::TGroup>();
  colours->id = 4;
  colours->group = "Colours";
  auto animals = std::make_shared<server::TGroup>();
  animals->id = 9;
  animals->group = "Animals";
  struct Case {
    const char* name;
    ValueArray items;
  } cases[] = {
      {"empty", {}},
      {"only empty entries", {RecordPtr(), RecordPtr()}},
      {"an entry that is no value at all", {Value{}, RecordPtr(colours)}},
      {"repeated records",
       {RecordPtr(colours), RecordPtr(animals), RecordPtr(colours), RecordPtr(), RecordPtr(animals)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSameResponse(kGetGroups, Value{c.items});
  }
}

TEST_P(SoapArrayWriteTest, ClassesWithoutFieldsInTheirOwnNamespaceAndWithRecordFields) {
  auto group = std::make_shared<server::TGroup>();
  group->id = 1;
  group->group = "a";
  auto labelled = std::make_shared<TLabelled>();
  labelled->id = 7;
  labelled->label = group;
  struct Case {
    const char* name;
    ValueArray items;
  } cases[] = {
      {"a class without fields, in another namespace, between groups",
       {RecordPtr(group), RecordPtr(std::make_shared<TNote>()), RecordPtr(std::make_shared<TNote>()),
        RecordPtr(group)}},
      {"a class without fields first", {RecordPtr(std::make_shared<TNote>()), RecordPtr(group)}},
      {"a record field (node by node)", {RecordPtr(group), RecordPtr(labelled)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSameResponse(kGetGroups, Value{c.items});
  }
}

TEST_P(SoapArrayWriteTest, AnEntryThatIsNoRecordRaisesTheSameError) {
  ValueArray items{RecordPtr(Expression(1, 1, "HU", "a")), RecordPtr(std::make_shared<TNotARecord>())};
  TInvContext ctx(server::IGlossixServiceInfo().methods[kGetWordsByGroupId]);
  ctx.Result() = Value{items};
  for (bool direct : {false, true}) {
    SCOPED_TRACE(direct ? "text" : "nodes");
    try {
      Server(direct).WriteResponse(server::IGlossixServiceInfo(), kGetWordsByGroupId, ctx);
      ADD_FAILURE() << "no error";
    } catch (const ESOAPDomConvertError& e) {
      EXPECT_STREQ(e.what(),
                   "Conversion from class TNotARecord to SOAP is not supported - SOAP classes must derive from "
                   "TRemotable");
    }
  }
}

TEST_P(SoapArrayWriteTest, ManyRandomRecords) {
  std::mt19937 random(GetParam() ? 19 : 91);
  server::TArrayOfExpression list;
  for (int i = 0; i < 2000; ++i) {
    std::string value(random() % 40, ' ');
    for (char& c : value) c = static_cast<char>(random() % 256);
    list.push_back(Expression(static_cast<int32_t>(random()), static_cast<int32_t>(random()),
                              i % 3 ? "HU" : "EN", value));
    if (i % 97 == 0) list.push_back(nullptr);
    if (i % 89 == 0) list.push_back(list[random() % list.size()]);
  }
  ExpectSameResponse(kGetWordsByGroupId, ToValueArray(list));
}

TEST_P(SoapArrayWriteTest, RequestWithWideTextsAndARecordWrittenBeforeTheArray) {
  // The client's converter (its default setting) writing an array parameter.
  auto first = std::make_shared<client::TGroup>();
  first->id = 1;
  first->group = u"első \u0151 \U0001F600 \xD800 & <";
  auto other = std::make_shared<client::TGroup>();
  other->id = 2;
  other->group = std::u16string(u"nul\0inside\r\n", 12);
  TInvContext ctx(ITestListsInfo().methods[0]);
  ctx.Param(0) = RecordPtr(first);
  ctx.Param(1) = ToValueArray(client::TArrayOfGroup{other, first, nullptr, other});
  std::string written[2];
  for (bool direct : {false, true}) {
    TOPToSoapDomConvert c;
    c.Options.Set(soRootRefNodesToBody, GetParam());
    c.Encoding = GetParam() ? "utf-8" : "";
    c.DirectRecordArrays = direct;
    written[direct] = c.WriteRequest(ITestListsInfo(), 0, ctx);
  }
  EXPECT_EQ(written[1], written[0]);
}

INSTANTIATE_TEST_SUITE_P(References, SoapArrayWriteTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "InTheBody" : "InTheResponseElement"; });

}  // namespace
}  // namespace glossix
