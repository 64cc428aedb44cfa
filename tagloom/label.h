// printf-style label formatting that does not depend on the host's locale: %.2f
// always writes a point ("550.00", never "550,00").
#pragma once

#include <cstdarg>
#include <cstddef>

// Lets the compiler check a label's format against its arguments as it checks printf's.
#if defined(__clang__)
#define TAGLOOM_LABEL_FORMAT(formatIndex, firstArgument) __attribute__((format(printf, formatIndex, firstArgument)))
#elif defined(__GNUC__)
#define TAGLOOM_LABEL_FORMAT(formatIndex, firstArgument) __attribute__((format(gnu_printf, formatIndex, firstArgument)))
#else
#define TAGLOOM_LABEL_FORMAT(formatIndex, firstArgument)
#endif

namespace tagloom {

// Formats into a buffer of `capacity` bytes, cutting the text to fit with its NUL.
// Understands %d and %i, %u, %X and %x, %c, %s, %%, and %f with an optional
// precision (%.2f); a width or flag is honoured for the integer forms (%02X).
// A conversion it does not know is written as it stands; in checked builds (without
// NDEBUG) it stops the program instead, so that a wrong label cannot go unnoticed.
void formatLabel(char* buffer, size_t capacity, const char* format, ...) TAGLOOM_LABEL_FORMAT(3, 4);
void formatLabelV(char* buffer, size_t capacity, const char* format, va_list args) TAGLOOM_LABEL_FORMAT(3, 0);

} // namespace tagloom
