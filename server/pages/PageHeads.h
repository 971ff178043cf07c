// The fixed parts of the publisher's HTML pages: the three page heads with
// their style sheet, and the banner. Texts passed in are put in unchanged;
// callers escape request-derived text first.
#pragma once

#include <string>

namespace glossix::web {

// Head of the information page, ending in "<body>".
std::string InfoPageHead(const std::string& programName);
// Head of the port type listing page, ending in "<body>".
std::string ListingPageHead(const std::string& programName);
// Head of the publisher's error page, ending in "<body><h1>".
std::string ErrorPageHead();
// The banner table: "<programName> - <pageName>" on the page's background.
std::string Banner(const std::string& programName, const std::string& pageName);

}  // namespace glossix::web
