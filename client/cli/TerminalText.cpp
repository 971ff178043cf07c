/*
 * Converts text between the terminal's UTF-8 and the service's wire form by chaining the client's
 * text conversions; each function is one pipeline with no shared state.
 */
#include "client/cli/TerminalText.h"

#include "client/text/ExpressionText.h"
#include "client/text/Utf8Lenient.h"
#include "contract/CodePage.h"

namespace glossix::cli {

using client::ExpressionTextToWire;
using client::Utf16ToUtf8;
using client::Utf8ToUtf16;
using client::WireTextToDisplay;

std::u16string WireFromUtf8(std::string_view utf8) { return ExpressionTextToWire(Utf8ToUtf16(utf8)); }

std::string Utf8FromWire(std::u16string_view wire) { return Utf16ToUtf8(WireTextToDisplay(wire)); }

std::string StoredFormOf(std::string_view utf8) { return Utf16ToUtf8(Utf8ToUtf16(utf8)); }

std::string LangFromWire(std::u16string_view wire) {
  std::string lang = AnsiToUtf8(WideToAnsi(wire));
  const size_t begin = lang.find_first_not_of(' ');
  // An empty or all-blank language gives ""; otherwise the span from the first to the last
  // non-blank is kept, so "  en " gives "en".
  if (begin == std::string::npos) return "";
  return lang.substr(begin, lang.find_last_not_of(' ') - begin + 1);
}

std::string MessageLine(std::string_view message) {
  std::string line = StoredFormOf(message);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
  // Trailing breaks and blanks were already stripped, so inner breaks become blanks: "a\r\nb\n"
  // gives "a  b".
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return line;
}

}  // namespace glossix::cli
