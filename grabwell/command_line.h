// How a program's command line carries one argument on Windows.
#pragma once

#include <string>

namespace grabwell {

// The argument written so that the C runtime's start-up code and CommandLineToArgvW
// both read it back as exactly one argument, whatever it holds: in double quotes, a
// quote inside escaped with a backslash, the backslashes before a quote or before the
// closing quote doubled. Backslashes elsewhere stay as they are.
std::wstring quotedArgument(const std::wstring& argument);

} // namespace grabwell
