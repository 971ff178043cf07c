// Questions to the user on the terminal that standard input is: a line read
// back with or without echo. The answer never appears on the screen when
// echo is off, and the terminal is restored even when Ctrl-C ends the program.
#pragma once

#include <optional>
#include <string>

namespace glossix::cli {

// True when standard input is a terminal, so that questions can be asked.
bool CanPrompt();

// Writes `question` on standard error and reads one line from standard input,
// without its line break; with `echo` false the typed characters are not
// shown. None at the end of input (Ctrl-D on an empty line).
std::optional<std::string> PromptLine(const std::string& question, bool echo);

}  // namespace glossix::cli
