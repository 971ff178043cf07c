// The text that the window's error display shows for an error that left a
// handler.
#pragma once

#include <exception>
#include <optional>
#include <string>

namespace glossix::client {

// The error's message (8-bit text in the code page) as window text, with a
// full stop appended when it is not empty and its last character sorts after
// "." (so "...", "x ", "'", ")" and "!" get none, letters and digits get one).
// No text for a silent abort (glossix::EAbort): it is never shown.
std::optional<std::u16string> ErrorDisplayText(const std::exception& error);

}  // namespace glossix::client
