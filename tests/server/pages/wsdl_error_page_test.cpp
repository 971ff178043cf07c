// The publisher's error page. No request makes the publisher fail for real,
// so the page is checked for errors raised here.
#include <gtest/gtest.h>

#include "contract/Errors.h"
#include "server/pages/ErrorPages.h"

namespace glossix::web {
namespace {

const std::string kErrorHead =
    "<html><head></head><style type=\"text/css\"><!--\r\n"
    "body       {font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 9pt; }\r\n";

TEST(PublisherErrorPageTest, ShowsTheEscapedMessageAndTheKindOfError) {
  const std::string page =
      PublisherErrorPage(std::make_exception_ptr(EConvertError("'<b>' is not a valid integer value")));
  EXPECT_EQ(page.substr(0, kErrorHead.size()), kErrorHead);
  const std::string tail = "--></style>\r\n<body><h1>Error: '&lt;b&gt;' is not a valid integer value/EConvertError"
                           "</h1></body></html>";
  ASSERT_GE(page.size(), tail.size());
  EXPECT_EQ(page.substr(page.size() - tail.size()), tail);
}

TEST(PublisherErrorPageTest, AnErrorWithoutMessageIsAnUnknownError) {
  const std::string page = PublisherErrorPage(std::make_exception_ptr(42));
  const std::string tail = "<body><h1>Unknown Error</h1></body></html>";
  EXPECT_EQ(page.substr(page.size() - tail.size()), tail);
}

}  // namespace
}  // namespace glossix::web
