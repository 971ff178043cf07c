// Path masks of the web module's routes: "*", "?" and "[...]" sets matched
// against the whole path without regard to case of A-Z.
#pragma once

#include <string>

namespace glossix::web {

// The mask of a PathInfo text: backslashes become "/", and "/" is put in front when missing.
std::string MakePathMask(const std::string& pathInfo);
// Whole-path match of a mask ("*", "?", sets) without regard to case of A-Z;
// raises "'%s' is an invalid mask at (%d)" for an invalid mask.
bool MatchesMask(const std::string& path, const std::string& mask);

}  // namespace glossix::web
