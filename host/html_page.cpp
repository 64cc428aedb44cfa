/*
 * Builds the single-file HTML viewer: the engine's item tree is flattened into parallel columns
 * (PageTree), then the embedded page template is copied out with each {{name}} placeholder
 * replaced by its part. openPageTree walks the tree in pre-order, opens deferred items while the
 * item count is under the limit, and records one row per item. Labels are interned, so each
 * distinct name is stored once and rows hold only its id. The "items" part packs the six columns
 * one after another as little-endian 32-bit words in base64, "labels" packs length-prefixed names,
 * and "info" carries the counts, notes and warnings as JSON.
 */
#include "html_page.h"

#include <cstring>
#include <unordered_map>

#include "line_writer.h"
#include "tree_walk.h"
#include "viewer_files.h"

namespace vizmora {
namespace {

// depthFlags holds the depth above these two bits.
const uint32_t kDeferredFlag = 1; // the item is deferred, as the engine has it
// kOpenedFlag is only ever set together with kDeferredFlag, so deferred without opened marks a row
// left closed.
const uint32_t kOpenedFlag = 2;   // and the page's tree holds what it opened into

// Counts the top item and every item under it; the callback returns true so the walk goes on.
size_t subtreeSize(IParseEngine* engine, ItemHandle top) {
    size_t size = 0;
    quillon::walkPreOrder(engine, top, [&](ItemHandle, int) {
        ++size;
        return true;
    });
    return size;
}

uint32_t labelId(PageTree& tree, const ItemHandle item) {
    // The name is read for at most PARSE_ITEM_NAME_SIZE - 1 bytes, so an unterminated name is cut
    // there.
    std::string label(item->name, strnlen(item->name, PARSE_ITEM_NAME_SIZE - 1));
    auto found = tree.labelIndex.find(label);
    if (found != tree.labelIndex.end()) return found->second;
    // Ids follow first-seen order, so id n is the nth length-and-bytes record appended to labels.
    uint32_t id = static_cast<uint32_t>(tree.labelIndex.size());
    tree.labelIndex.emplace(label, id);
    tree.labels += static_cast<char>(label.size());
    tree.labels += label;
    return id;
}

void addRow(PageTree& tree, ItemHandle item, uint32_t depth, uint32_t flags) {
    tree.starts.push_back(item->start);
    tree.ends.push_back(item->end);
    tree.labelIds.push_back(labelId(tree, item));
    tree.tagCodes.push_back(item->tagCode);
    // Depth is shifted past the two flag bits. Example: depth 3 with an opened deferred item gives
    // 3 << 2 | 3 = 15.
    tree.depthFlags.push_back(depth << 2 | flags);
    tree.reserved.push_back(item->reserved);
}

} // namespace

bool isClosedRow(const PageTree& tree, size_t i) { return (tree.depthFlags[i] & (kDeferredFlag | kOpenedFlag)) == kDeferredFlag; }

// The walk of `vizmora --expand`: pre-order, each deferred item opened when it is
// reached. Once the tree holds the limit's items, deferred items stay closed.
PageTree openPageTree(IParseEngine* engine, size_t limit, const OpenItem& open) {
    PageTree tree;
    tree.limit = limit;
    ItemHandle root = quillon::rootOf(engine);
    if (!root) return tree;
    // total starts as the whole tree before any opening. Each opened item adds its new subtree
    // less itself, since it was already counted: total 10 plus an item now holding 6 items gives
    // 15. The check comes before opening, so the last opened subtree can carry the count past the
    // limit.
    size_t total = subtreeSize(engine, root);
    quillon::walkPreOrder(engine, root, [&](ItemHandle item, int depth) {
        uint32_t flags = item->deferred ? kDeferredFlag : 0;
        // Only the value 1 is opened or counted as unopened; another nonzero deferred value still
        // gets kDeferredFlag.
        if (item->deferred == 1) {
            if (total < limit) {
                // The item is opened inside the callback, before its row is added and before the
                // walk moves on from it.
                open(item);
                total += subtreeSize(engine, item) - 1;
                flags |= kOpenedFlag;
            } else {
                ++tree.unopened;
            }
        }
        addRow(tree, item, static_cast<uint32_t>(depth), flags);
        return true;
    });
    return tree;
}

namespace {

// ---- writing ----

void put(std::FILE* out, const std::string& text) { std::fwrite(text.data(), 1, text.size(), out); }

void putBase64(std::FILE* out, const uint8_t* data, size_t size) {
    // 49152 is a multiple of 3, so only the last chunk can carry '=' padding.
    const size_t chunk = 3 * 16384; // whole groups of three bytes, so chunks join into one encoding
    for (size_t at = 0; at < size; at += chunk) {
        size_t length = size - at < chunk ? size - at : chunk;
        put(out, base64(data + at, length));
    }
}

// Bytes are written low first by shifting, so the output is the same on any host byte order.
void appendLittleEndian(std::vector<uint8_t>& bytes, const std::vector<uint32_t>& column) {
    for (uint32_t value : column)
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// A file name as HTML text: each well-formed UTF-8 sequence as the reference of its
// character, any other byte outside printable ASCII as the reference of its value.
std::string htmlText(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        Utf8Sequence sequence = utf8SequenceAt(text.data() + i, text.size() - i);
        if (sequence.length) {
            out += "&#" + std::to_string(sequence.codePoint) + ";";
            i += sequence.length - 1;
        } else if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else if (c < 0x20 || c >= 0x7F) out += "&#" + std::to_string(c) + ";";
        else out += static_cast<char>(c);
    }
    return out;
}

std::string infoJson(const PageInput& input, const PageTree& tree) {
    std::string json;
    LineWriter out(&json);
    out.put("{\"file\":");
    // Only the name after the last slash or backslash is shown; the directory is left out.
    out.utf8ScriptJsonString(baseName(input.fileName));
    out.put(",\"size\":");
    out.decimal(input.size);
    out.put(",\"items\":");
    out.decimal(tree.items());
    out.put(",\"labels\":");
    out.decimal(tree.labelIndex.size());
    out.put(",\"limit\":");
    out.decimal(tree.limit);
    out.put(",\"unopened\":");
    out.decimal(tree.unopened);
    out.put(",\"notes\":[");
    for (size_t i = 0; i < input.notes.size(); ++i) {
        if (i) out.put(',');
        out.scriptJsonString(input.notes[i]);
    }
    out.put("],\"warnings\":[");
    for (size_t i = 0; i < input.warnings.size(); ++i) {
        if (i) out.put(',');
        out.put("{\"offset\":");
        out.decimal(input.warnings[i].offset);
        out.put(",\"text\":");
        out.scriptJsonString(input.warnings[i].text);
        // The inFile key is written only when it is true.
        out.put(input.warnings[i].inFile ? ",\"inFile\":true}" : "}");
    }
    out.put("]}");
    out.flush();
    return json;
}

// Holds references, so it lives only for one writeTemplate call.
struct PageParts {
    const PageInput& input;
    const PageTree& tree;
};

using PartWriter = void (*)(std::FILE* out, const PageParts& parts);

struct Placeholder {
    const char* name; // written in the template as {{name}}
    PartWriter write;
};

// placeholderAt tries these in order and returns the first name that matches.
const Placeholder kPlaceholders[] = {
    {"title", [](std::FILE* out, const PageParts& parts) { put(out, htmlText(baseName(parts.input.fileName))); }},
    {"style", [](std::FILE* out, const PageParts&) {
         std::fwrite(viewer_files::viewer_css, 1, viewer_files::viewer_css_size, out);
     }},
    {"offset-rules", [](std::FILE* out, const PageParts&) {
         std::fwrite(viewer_files::offset_rules_js, 1, viewer_files::offset_rules_js_size, out);
     }},
    {"script", [](std::FILE* out, const PageParts&) {
         std::fwrite(viewer_files::viewer_js, 1, viewer_files::viewer_js_size, out);
     }},
    {"fieldScript", [](std::FILE* out, const PageParts&) {
         std::fwrite(viewer_files::field_value_js, 1, viewer_files::field_value_js_size, out);
     }},
    {"hexScript", [](std::FILE* out, const PageParts&) {
         std::fwrite(viewer_files::hex_tools_js, 1, viewer_files::hex_tools_js_size, out);
     }},
    {"info", [](std::FILE* out, const PageParts& parts) { put(out, infoJson(parts.input, parts.tree)); }},
    {"bytes", [](std::FILE* out, const PageParts& parts) { putBase64(out, parts.input.bytes, parts.input.size); }},
    {"items", [](std::FILE* out, const PageParts& parts) {
         std::vector<uint8_t> columns;
         // 24 bytes per row: six columns of four bytes each.
         columns.reserve(parts.tree.starts.size() * 24);
         // Each column is written whole before the next: starts, ends, labelIds, tagCodes,
         // depthFlags, reserved.
         for (const std::vector<uint32_t>* column : {&parts.tree.starts, &parts.tree.ends, &parts.tree.labelIds,
                                                     &parts.tree.tagCodes, &parts.tree.depthFlags,
                                                     &parts.tree.reserved})
             appendLittleEndian(columns, *column);
         putBase64(out, columns.data(), columns.size());
     }},
    {"labels", [](std::FILE* out, const PageParts& parts) {
         putBase64(out, reinterpret_cast<const uint8_t*>(parts.tree.labels.data()), parts.tree.labels.size());
     }},
};

const Placeholder* placeholderAt(const char* text, size_t left) {
    for (const Placeholder& placeholder : kPlaceholders) {
        size_t length = std::strlen(placeholder.name);
        // The left >= length + 4 test keeps every read inside the template.
        if (left >= length + 4 && text[0] == '{' && text[1] == '{' && std::memcmp(text + 2, placeholder.name, length) == 0 &&
            text[2 + length] == '}' && text[3 + length] == '}')
            return &placeholder;
    }
    return nullptr;
}

void writeTemplate(std::FILE* out, const PageParts& parts) {
    const char* text = reinterpret_cast<const char*>(viewer_files::page_html);
    size_t size = viewer_files::page_html_size, written = 0;
    for (size_t at = 0; at < size; ++at) {
        // Every position is tried; on a match, the text since `written` is copied out first. A
        // {{name}} that is not in the table stays as literal text.
        const Placeholder* placeholder = placeholderAt(text + at, size - at);
        if (!placeholder) continue;
        std::fwrite(text + written, 1, at - written, out);
        placeholder->write(out, parts);
        // at moves to the last '}', and the loop's increment steps past it. Example: "{{info}}" at
        // 10 has length 4, so at becomes 17 and written 18.
        at += std::strlen(placeholder->name) + 3;
        written = at + 1;
    }
    std::fwrite(text + written, 1, size - written, out);
}

} // namespace

std::string baseName(const std::string& path) {
    // Both separators are looked for on every platform.
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string base64(const uint8_t* data, size_t size) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    // Full groups of three bytes; the tail of one or two bytes is padded below. Example: 4 bytes
    // give 4 characters, then 2 plus "==".
    for (; i + 2 < size; i += 3) {
        uint32_t group = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[group >> shift & 63];
    }
    if (i < size) {
        uint32_t group = uint32_t(data[i]) << 16 | (i + 1 < size ? uint32_t(data[i + 1]) << 8 : 0);
        out += kAlphabet[group >> 18 & 63];
        out += kAlphabet[group >> 12 & 63];
        // Two tail bytes give three characters and one '='; one tail byte gives two characters and
        // "==".
        out += i + 1 < size ? kAlphabet[group >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

void writeHtmlPage(const PageTree& tree, const PageInput& input, std::FILE* out) {
    writeTemplate(out, PageParts{input, tree});
}

PageTree writeHtmlPage(IParseEngine* engine, const PageInput& input, std::FILE* out) {
    // Deferred items are opened through the engine, so the engine's own tree changes; the built
    // tree is returned for the caller.
    PageTree tree = openPageTree(engine, input.itemLimit, [engine](ItemHandle item) { engine->ParseDeferred(item); });
    writeHtmlPage(tree, input, out);
    return tree;
}

} // namespace vizmora
