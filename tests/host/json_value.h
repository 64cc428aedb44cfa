// A small JSON reader for the tests' case files (tests/cases/*.json): objects, arrays,
// strings with the common escapes and \u of the Basic Multilingual Plane (as UTF-8),
// numbers, true, false and null. A malformed file fails the test that reads it.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

// One node of any kind. Only the members matching kind carry meaning, and the rest keep their
// defaults.
struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> fields;

    bool isNull() const { return kind == Kind::Null; }
    // A missing key throws with the key named, so a case file without a needed field fails the
    // test that asked for it.
    const JsonValue& operator[](const std::string& key) const {
        auto found = fields.find(key);
        if (found == fields.end()) throw std::runtime_error("no key " + key);
        return found->second;
    }
    // items.at throws std::out_of_range for an index past the end.
    const JsonValue& operator[](size_t index) const { return items.at(index); }
};

// Reads one value from text_. at_ is the offset of the next unread character, and every helper
// advances it.
class JsonReader {
public:
    explicit JsonReader(std::string text) : text_(std::move(text)) {}

    // Only whitespace may follow the value; anything else fails.
    JsonValue read() {
        JsonValue value = readValue();
        skipSpaces();
        if (at_ != text_.size()) fail("text after the value");
        return value;
    }

private:
    // Every parse error throws std::runtime_error, with a message that holds the offset where
    // reading stopped.
    [[noreturn]] void fail(const std::string& what) {
        throw std::runtime_error("JSON: " + what + " at " + std::to_string(at_));
    }
    // Skips exactly the four whitespace characters JSON allows.
    void skipSpaces() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
            ++at_;
    }
    // Reading past the end throws instead of returning a character.
    char next() {
        if (at_ >= text_.size()) fail("end of text");
        return text_[at_++];
    }
    // Called with at_ on the word's first letter, which the caller looked at without consuming.
    void expectWord(const char* word) {
        for (const char* p = word; *p; ++p)
            if (next() != *p) fail(std::string("not ") + word);
    }
    // Picks the kind from the first non-space character without consuming it. An 'n' must spell
    // null, which leaves the value at its default Null kind. Any character not matched falls
    // through to the number branch.
    JsonValue readValue() {
        skipSpaces();
        JsonValue value;
        char c = at_ < text_.size() ? text_[at_] : '\0';
        if (c == '{') {
            value.kind = JsonValue::Kind::Object;
            ++at_;
            skipSpaces();
            // At the end of the text, indexing at size gives '\0', so an unclosed "{" falls into
            // the loop and next() fails there.
            if (text_[at_] == '}') return ++at_, value;
            for (;;) {
                skipSpaces();
                if (next() != '"') fail("a key");
                std::string key = readString();
                skipSpaces();
                if (next() != ':') fail("a colon");
                // A repeated key keeps the last value read.
                value.fields[key] = readValue();
                skipSpaces();
                char after = next();
                if (after == '}') return value;
                if (after != ',') fail("a comma");
            }
        }
        if (c == '[') {
            value.kind = JsonValue::Kind::Array;
            ++at_;
            skipSpaces();
            if (text_[at_] == ']') return ++at_, value;
            for (;;) {
                value.items.push_back(readValue());
                skipSpaces();
                char after = next();
                if (after == ']') return value;
                if (after != ',') fail("a comma");
            }
        }
        if (c == '"') {
            ++at_;
            value.kind = JsonValue::Kind::String;
            value.text = readString();
            return value;
        }
        if (c == 't' || c == 'f') {
            value.kind = JsonValue::Kind::Bool;
            value.boolean = c == 't';
            expectWord(c == 't' ? "true" : "false");
            return value;
        }
        if (c == 'n') {
            expectWord("null");
            return value;
        }
        size_t used = 0;
        value.kind = JsonValue::Kind::Number;
        // stod reads from at most the next 32 characters and reports how many it used, which moves
        // at_. Text that starts no number makes stod throw std::invalid_argument.
        value.number = std::stod(text_.substr(at_, 32), &used);
        at_ += used;
        return value;
    }
    unsigned hexDigits() {
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
            char c = next();
            // OR-ing with 0x20 lowercases a letter, so 'A'..'F' and 'a'..'f' both give 10..15. For
            // example, "00e9" gives 0xE9.
            code = code * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        return code;
    }
    // Called with the opening quote already consumed; it returns after reading the closing quote.
    std::string readString() {
        std::string out;
        for (;;) {
            char c = next();
            if (c == '"') return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            char escape = next();
            // The two strings are parallel: an escape found at some position in kFrom becomes the
            // character at the same position in kTo.
            static const std::string kFrom = "\"\\/bfnrt", kTo = "\"\\/\b\f\n\r\t";
            size_t simple = kFrom.find(escape);
            if (simple != std::string::npos) {
                out += kTo[simple];
            } else if (escape == 'u') {
                unsigned code = hexDigits();
                if (code < 0x80) {
                    out += static_cast<char>(code);
                } else if (code < 0x800) {
                    out += static_cast<char>(0xC0 | code >> 6);
                    out += static_cast<char>(0x80 | (code & 0x3F));
                } else {
                    out += static_cast<char>(0xE0 | code >> 12);
                    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                }
            } else {
                fail("an escape");
            }
        }
    }

    std::string text_;
    size_t at_ = 0;
};

// The file is read in binary mode, so its bytes reach the reader unchanged. A file that cannot be
// opened throws before any parsing.
inline JsonValue readJsonFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::stringstream text;
    text << file.rdbuf();
    return JsonReader(text.str()).read();
}

} // namespace testing_support
