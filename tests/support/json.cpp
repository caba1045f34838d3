// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "support/json.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace tevu::testing {

namespace {

// Parses a JSON text by recursive descent and answers lookups on the resulting tree. parseJson
// runs one Reader over the text; value() chooses by the first character and calls itself again
// through object() and array(), all moving the same position forward, and a false from any of them
// ends the whole parse. Numbers stay in the tree as text and are converted when asked for. A
// lookup that finds nothing returns this shared empty value, so lookups can be chained without a
// check at each step.
const Json nullValue;

// Holds a view, not a copy, so the text must outlive the Reader. After a failure the target may be
// partly filled; parseJson throws it away.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    // Expects a freshly made Json: "false" and "null" leave fields at their defaults, and
    // containers append to what is there.
    bool value(Json& into)
    {
        skipSpace();
        if (at_ >= text_.size()) {
            return false;
        }
        const char c = text_[at_];
        if (c == '{') {
            return object(into);
        }
        if (c == '[') {
            return array(into);
        }
        if (c == '"') {
            into.kind = Json::Kind::string;
            return string(into.text);
        }
        // Matches a prefix only. In "truex" the x stays unread, and the caller then fails on it,
        // as it is neither a comma, a closing bracket nor the end.
        if (word("true")) {
            into.kind = Json::Kind::boolean;
            into.boolean = true;
            return true;
        }
        if (word("false")) {
            into.kind = Json::Kind::boolean;
            return true;
        }
        if (word("null")) {
            return true;
        }
        return number(into);
    }

    bool atEnd()
    {
        skipSpace();
        return at_ == text_.size();
    }

private:
    void skipSpace()
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' ||
                                      text_[at_] == '\r' || text_[at_] == '\t')) {
            ++at_;
        }
    }

    // Skips space first, so callers needn't. On a mismatch the character stays unread for the next
    // attempt.
    bool take(char c)
    {
        skipSpace();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    // Near the end substr returns fewer characters, so the comparison fails without reading past
    // the text.
    bool word(std::string_view w)
    {
        if (text_.substr(at_, w.size()) == w) {
            at_ += w.size();
            return true;
        }
        return false;
    }

    // Entered with the position on the brace. keys[i] names items[i]; the lookup by key depends on
    // both growing together.
    bool object(Json& into)
    {
        into.kind = Json::Kind::object;
        ++at_;
        if (take('}')) {
            return true;
        }
        do {
            std::string key;
            skipSpace();
            // string() skips its first character unseen, so the quote has to be checked before the
            // call.
            if (at_ >= text_.size() || text_[at_] != '"' || !string(key) || !take(':')) {
                return false;
            }
            Json member;
            if (!value(member)) {
                return false;
            }
            // A repeated key is kept twice; lookups find the first.
            into.keys.push_back(std::move(key));
            into.items.push_back(std::move(member));
        } while (take(','));
        return take('}');
    }

    bool array(Json& into)
    {
        into.kind = Json::Kind::array;
        ++at_;
        if (take(']')) {
            return true;
        }
        // Each comma demands another value, so "[1,]" fails: value() meets the bracket and
        // number() finds no digits.
        do {
            Json item;
            if (!value(item)) {
                return false;
            }
            into.items.push_back(std::move(item));
        } while (take(','));
        return take(']');
    }

    // A string with the escapes tevu's reports write: \" \\ \/ \b \f \n \r
    // \t and \u00XX.
    bool string(std::string& into)
    {
        ++at_;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') {
                return true;
            }
            // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative
            // there and be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                return false;
            }
            if (c != '\\') {
                into += c;
                continue;
            }
            if (at_ >= text_.size()) {
                return false;
            }
            const char e = text_[at_++];
            switch (e) {
            case '"':
            case '\\':
            case '/': into += e; break;
            case 'b': into += '\b'; break;
            case 'f': into += '\f'; break;
            case 'n': into += '\n'; break;
            case 'r': into += '\r'; break;
            case 't': into += '\t'; break;
            case 'u': {
                unsigned code = 0;
                const std::string_view hex = text_.substr(at_, 4);
                const auto [stop, error] =
                    std::from_chars(hex.data(), hex.data() + hex.size(), code, 16);
                if (hex.size() != 4 || error != std::errc{} || stop != hex.data() + 4 ||
                    code > 0x7f) {
                    return false;
                }
                into += static_cast<char>(code);
                at_ += 4;
                break;
            }
            default: return false;
            }
        }
        return false;
    }

    bool number(Json& into)
    {
        const std::size_t start = at_;
        // Collects every character a number could contain and leaves the grammar to strtod, which
        // must consume them all: "1-2" is collected whole, but strtod stops after the 1, so it
        // fails.
        while (at_ < text_.size() &&
               std::string_view{"+-0123456789.eE"}.find(text_[at_]) != std::string_view::npos) {
            ++at_;
        }
        if (at_ == start) {
            return false;
        }
        into.kind = Json::Kind::number;
        into.text = std::string{text_.substr(start, at_ - start)};
        char* end = nullptr;
        std::strtod(into.text.c_str(), &end);
        return end == into.text.c_str() + into.text.size();
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// Converts straight from the text, so 18446744073709551615 arrives exact, which a double couldn't
// hold. Anything that doesn't fit entirely gives 0: "1.5", a value out of range, or "-1" read as
// unsigned.
template <typename Number>
Number numberOf(const Json& json)
{
    Number value{};
    if (json.kind != Json::Kind::number) {
        return value;
    }
    const char* end = json.text.data() + json.text.size();
    const auto [stop, error] = std::from_chars(json.text.data(), end, value);
    return error == std::errc{} && stop == end ? value : Number{};
}

}  // namespace

// Tells a missing member from one that is null, which operator[] answers alike.
bool Json::has(std::string_view key) const
{
    return kind == Kind::object && std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The reference points into this Json, or to the shared empty value, so it must not outlive the
// tree.
const Json& Json::operator[](std::string_view key) const
{
    if (kind != Kind::object) {
        return nullValue;
    }
    const auto found = std::find(keys.begin(), keys.end(), key);
    return found == keys.end() ? nullValue : items[static_cast<std::size_t>(found - keys.begin())];
}

const Json& Json::operator[](std::size_t index) const
{
    return kind == Kind::array && index < items.size() ? items[index] : nullValue;
}

std::uint64_t Json::asUnsigned() const { return numberOf<std::uint64_t>(*this); }

std::int64_t Json::asSigned() const { return numberOf<std::int64_t>(*this); }

double Json::asDouble() const
{
    // A string such as "12" gives 0.0, since its kind is checked before its text.
    return kind == Kind::number ? std::strtod(text.c_str(), nullptr) : 0.0;
}

std::optional<Json> parseJson(std::string_view text)
{
    Reader reader{text};
    Json document;
    // atEnd() allows trailing space but refuses a second value after the first.
    if (!reader.value(document) || !reader.atEnd()) {
        return std::nullopt;
    }
    return document;
}

}  // namespace tevu::testing
