// The values that vizmora reads from its command line: byte offsets, sizes and file
// URLs. Pure functions, so each form can be tested on its own.
#pragma once

#include <cstdint>
#include <string>

namespace vizmora {

// A byte offset: decimal ("100", never octal: "0100" is one hundred), hex with "0x",
// or the 8 hex digits that text output prints followed by "h" ("0000000Bh"). False for anything else and for values beyond 0xFFFFFFFF.
// viewer/offset_rules.js is the same rule; tests/cases/offsets.json holds the cases.
bool parseOffset(const std::string& text, uint32_t* offset);

// A size in bytes: decimal or 0x hex, optionally followed by K, M or G (powers of
// 1024). False for anything else and for values beyond 0xFFFFFFFF.
bool parseSize(const std::string& text, uint64_t* size);

// What an argument names.
enum class ArgumentKind { Path, FileUrl, RemoteUrl };

// "file://..." is a local file; "http://", "https://" (any case) are remote URLs that
// the host does not fetch; anything else is a path.
ArgumentKind argumentKind(const std::string& argument);

// The local path of a file:// URL, percent-decoded. "file:///C:/a%20b.swf" gives
// "C:/a b.swf" on Windows and "/C:/a b.swf" elsewhere; "file://server/share/x.swf"
// gives "//server/share/x.swf". False for a malformed escape or an escaped NUL.
bool fileUrlPath(const std::string& url, bool windows, std::string* path);

} // namespace vizmora
