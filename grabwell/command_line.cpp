#include "command_line.h"

namespace grabwell {

// Backslashes mean something to the reader only in a run that ends in a quote: 2n of
// them then stand for n, and an odd one makes the quote literal. A run before any
// other character is read as it is.
std::wstring quotedArgument(const std::wstring& argument) {
    std::wstring quoted(1, L'"');
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') backslashes = 2 * backslashes + 1;
        quoted.append(backslashes, L'\\');
        quoted += c;
        backslashes = 0;
    }
    // The closing quote follows: the run before it is doubled.
    quoted.append(2 * backslashes, L'\\');
    quoted += L'"';
    return quoted;
}

} // namespace grabwell
