/*
 * Builds the fixed HTML around the publisher's pages: three page heads that share one style sheet,
 * and a banner table. The style sheet starts with a body rule chosen by each head, followed by the
 * fixed rule list. Each selector is padded so the declarations line up in one column. Program
 * names go in unescaped, so callers escape them first.
 */
#include "server/pages/PageHeads.h"

namespace glossix::web {

namespace {

constexpr const char* kCrLf = "\r\n";

// One style sheet line: the selector as padded by Padded, directly followed by its declaration
// block.
struct StyleRule {
  const char* selector;
  const char* declarations;
};

// The info and listing heads set the body's left, top and right margins to zero; the error head
// uses the shorter rule without them.
constexpr const char* kBodyWithMargins =
    "{font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 9pt; margin-left: 0px; margin-top: 0px; "
    "margin-right: 0px; }";
constexpr const char* kBodyWithoutMargins =
    "{font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 9pt; }";

// Every rule after "body", in the order the pages have always had them.
constexpr StyleRule kRules[] = {
    {"h1", "{color: #333333; font-size: 18pt; font-style: normal; font-weight: bold; }"},
    {"h2", "{color: #333333; font-size: 14pt; font-style: normal; font-weight: bold; }"},
    {"h3", "{color: #333333; font-size: 12pt; font-style: normal; font-weight: bold; }"},
    {".h1Style", "{color: #333333; font-size: 18pt; font-style: normal; font-weight: bold; }"},
    {".TblRow",
     "{color: #333333; font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 10pt; font-weight: normal; }"},
    {".TblRow1",
     "{color: #333333; background-color: #f5f5dc; font-family: Verdana, Arial, Helvetica, sans-serif; font-size: "
     "9pt; font-weight: normal; }"},
    {".TblRow0",
     "{color: #333333; background-color: #d9d4aa; font-family: Verdana, Arial, Helvetica, sans-serif; font-size: "
     "9pt; font-weight: normal; }"},
    {".TblHdr",
     "{color: #CCCC99; background-color: #333333; font-family: Verdana, Arial, Helvetica, sans-serif; font-size: "
     "10pt; font-weight: bold; text-align: center;}"},
    {".IntfName",
     "{color: #660000; font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 10pt; font-weight: bold; }"},
    {".MethName",
     "{color: #333333; font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 8pt; font-weight: bold; "
     "text-decoration: none; }"},
    {".ParmName",
     "{color: #333333; font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 8pt; text-decoration: none; }"},
    {".Namespace",
     "{color: #333333; font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 9pt; font-style: italic; }"},
    {".WSDL",
     "{color: #990000; font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 8pt; font-weight: bold; }"},
    {".MainBkgnd", "{background-color : #d9d4aa; }"},
    {".Info", "{font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 12pt; font-weight: bold; }"},
    {".NavBar",
     "{color: #660000; background-color: #f5f5dc; font-family: Verdana, Arial, Helvetica, sans-serif; font-size: "
     "8pt; font-weight: bold;text-decoration: none; }"},
    {".Off", "{color: #A0A0A0; }"},
    // ".Tip" has always been padded with a blank, a tab and four blanks.
    {".Tip \t    ",
     "{color: #666666; font-family : Verdana, Arial, Helvetica, sans-serif; font-weight : normal; font-size : 9pt; }"},
};

// A selector padded with blanks to eleven characters; one that carries its
// own tab padding stays as it is.
std::string Padded(const std::string& selector) {
  std::string s = selector;
  // For example, "h1" gets nine blanks and ".MainBkgnd" one; a selector of eleven or more
  // characters is left unpadded.
  if (s.find('\t') == std::string::npos && s.size() < 11) s.append(11 - s.size(), ' ');
  return s;
}

// "<!--", one line per rule, "--></style>".
std::string StyleSheet(const char* bodyRule) {
  // The rules sit inside an HTML comment within the style element. The opening style tag comes
  // from each head function and the closing one from this function.
  std::string css = std::string("<!--") + kCrLf;
  css += Padded("body") + bodyRule + kCrLf;
  for (const StyleRule& rule : kRules) css += Padded(rule.selector) + rule.declarations + kCrLf;
  css += "--></style>";
  return css;
}

}  // namespace

std::string InfoPageHead(const std::string& programName) {
  // The META entry names inspection.wsil, the same file name the info page's WS-Inspection link
  // uses. The style element follows </head> and comes before <body>.
  return "<html><head><META name=\"serviceInspection\" content=\"inspection.wsil\"><title>" + programName +
         "</title></head><style type=\"text/css\">" + StyleSheet(kBodyWithMargins) + kCrLf + "<body>";
}

std::string ListingPageHead(const std::string& programName) {
  return "<html><head><title>" + programName + "</title></head><style type=\"text/css\">" +
         StyleSheet(kBodyWithMargins) + kCrLf + "<body>";
}

std::string ErrorPageHead() {
  // Ends with an open h1, which PublisherErrorPage fills with its description and closes.
  return std::string("<html><head></head><style type=\"text/css\">") + StyleSheet(kBodyWithoutMargins) + kCrLf +
         "<body><h1>";
}

std::string Banner(const std::string& programName, const std::string& pageName) {
  // The empty first row leaves space above the centred heading, which uses the h1Style rule.
  return "<table class=\"MainBkgnd\" border=0 cellpadding=0 cellspacing=0 width=\"100%\"><tr><td>&nbsp;</td></tr>"
         "<tr><td class=\"h1Style\" align=\"center\">" +
         programName + " - " + pageName + "</td></tr></table>";
}

}  // namespace glossix::web
