// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "rate/json_writer.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace tevu::rate {

namespace {

// Builds a JSON text by appending to one string, with a stack of open containers that decides
// which separators and indentation come next. Values and opening brackets pass through beginValue,
// which checks the position and writes the comma; object members get theirs from key() instead,
// and closing brackets go through endLevel. The flag keyWritten_ links a key to the value after
// it, and is set only while the innermost level is an object. Strings are escaped through a table
// for ASCII and a UTF-8 check for the rest.
struct Escape {
    std::array<char, 6> text{};
    std::size_t length = 0;  // 0: the character stands as itself
};

// The escape of each ASCII character: JSON lets every character stand in a
// string as itself but the quote, the backslash and the control characters
// U+0000 to U+001F (U+007F included among the rest).
constexpr std::array<Escape, 0x80> escapeTable = [] {
    constexpr char hex[] = "0123456789abcdef";
    std::array<Escape, 0x80> table{};
    for (std::size_t byte = 0; byte < 0x20; ++byte) {
        table[byte] = {{'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0xf]}, 6};
    }
    table['"'] = {{'\\', '"'}, 2};
    table['\\'] = {{'\\', '\\'}, 2};
    return table;
}();

constexpr std::string_view replacementCharacter = "\xef\xbf\xbd";  // U+FFFD in UTF-8

// Continuation bytes have 10 as their top two bits, that is 0x80 to 0xbf.
bool isContinuation(unsigned char byte) { return (byte & 0xc0) == 0x80; }

// The length of the valid UTF-8 sequence of two to four bytes at `index`,
// or 0 where none begins there. The ranges of the second byte refuse
// overlong forms, the surrogates U+D800 to U+DFFF and what lies past
// U+10FFFF.
std::size_t multibyteLength(std::string_view text, std::size_t index)
{
    // Has no bounds check: `index` must lie inside the text, and later bytes may be read only once
    // the length is known to fit.
    const auto byteAt = [&](std::size_t offset) {
        return static_cast<unsigned char>(text[index + offset]);
    };
    const unsigned char lead = byteAt(0);
    std::size_t length = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        // For example, e0 80 80 would be an overlong U+0000 and ed a0 80 the surrogate U+D800; the
        // narrowed ranges reject both at the second byte.
        secondLow = lead == 0xe0 ? 0xa0 : 0x80;
        secondHigh = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        secondLow = lead == 0xf0 ? 0x90 : 0x80;
        secondHigh = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    // The length is tested first, so a sequence cut off by the end of the text, such as e2 82, is
    // refused before a byte past the end is read.
    if (text.size() - index < length || byteAt(1) < secondLow || byteAt(1) > secondHigh) {
        return 0;
    }
    for (std::size_t offset = 2; offset < length; ++offset) {
        if (!isContinuation(byteAt(offset))) {
            return 0;
        }
    }
    return length;
}

[[noreturn]] void misuse(const char* what)
{
    throw std::logic_error{std::string{"JSON writer: "} + what};
}

}  // namespace

std::string jsonString(std::string_view text)
{
    std::string quoted = "\"";
    std::size_t index = 0;
    while (index < text.size()) {
        const auto byte = static_cast<unsigned char>(text[index]);
        if (byte < escapeTable.size()) {
            const Escape& escape = escapeTable[byte];
            if (escape.length == 0) {
                quoted += text[index];
            } else {
                quoted.append(escape.text.data(), escape.length);
            }
            ++index;
        } else if (const std::size_t length = multibyteLength(text, index); length != 0) {
            quoted += text.substr(index, length);
            index += length;
        } else {
            // Moves on by one byte, so the next byte gets its own chance to begin a character. The
            // bytes e2 82 41 become two replacement characters and then A.
            quoted += replacementCharacter;
            ++index;
        }
    }
    return quoted + "\"";
}

void JsonWriter::beginObject(Layout layout)
{
    // Must come before the push: the comma and the indentation belong to the container around this
    // one, not to the new level.
    beginValue(layout);
    text_ += '{';
    levels_.push_back({true, layout});
}

void JsonWriter::endObject()
{
    endLevel(true);
    text_ += '}';
}

void JsonWriter::beginArray(Layout layout)
{
    beginValue(layout);
    text_ += '[';
    levels_.push_back({false, layout});
}

void JsonWriter::endArray()
{
    endLevel(false);
    text_ += ']';
}

// Counts the member and writes its separator here, so beginValue adds none for the value. Names
// are not compared with earlier ones; keeping them unique is up to the caller.
void JsonWriter::key(std::string_view name)
{
    if (levels_.empty() || !levels_.back().object) {
        misuse("a key outside an object");
    }
    if (keyWritten_) {
        misuse("a key where the previous key's value belongs");
    }
    Level& level = levels_.back();
    if (level.items != 0) {
        text_ += ',';
    }
    ++level.items;
    // The first member of a one-line object follows the brace directly, as in {"a": 1, "b": 2};
    // later ones get a space after the comma.
    if (level.layout == Layout::lines) {
        breakLine(levels_.size());
    } else if (level.items > 1) {
        text_ += ' ';
    }
    text_ += jsonString(name);
    text_ += ": ";
    keyWritten_ = true;
}

void JsonWriter::string(std::string_view text)
{
    beginValue(Layout::oneLine);
    text_ += jsonString(text);
}

void JsonWriter::boolean(bool value)
{
    beginValue(Layout::oneLine);
    text_ += value ? "true" : "false";
}

void JsonWriter::null()
{
    beginValue(Layout::oneLine);
    text_ += "null";
}

void JsonWriter::signedInteger(std::int64_t value)
{
    beginValue(Layout::oneLine);
    text_ += std::to_string(value);
}

void JsonWriter::unsignedInteger(std::uint64_t value)
{
    beginValue(Layout::oneLine);
    text_ += std::to_string(value);
}

void JsonWriter::real(double value, int places)
{
    if (places < 0) {
        misuse("a real with a negative count of places");
    }
    // Comes before the test for a finite value, since a null needs its comma and its key just as a
    // number does.
    beginValue(Layout::oneLine);
    if (!std::isfinite(value)) {
        text_ += "null";
        return;
    }
    // The length first: the largest double takes 309 digits before the point.
    const int length = std::snprintf(nullptr, 0, "%.*f", places, value);
    const std::size_t start = text_.size();
    text_.resize(start + static_cast<std::size_t>(length));
    // The size given includes the terminating null, which lands on the string's own terminator;
    // without the + 1 the last digit would be lost. For 2.5 with 2 places the length is 4 and the
    // text 2.50.
    std::snprintf(text_.data() + start, static_cast<std::size_t>(length) + 1, "%.*f", places,
                  value);
}

// Both halves are needed: the stack is also empty before anything is written, and valueWritten_ is
// already true when the outermost bracket opens.
bool JsonWriter::complete() const { return valueWritten_ && levels_.empty(); }

std::string JsonWriter::text() const
{
    if (!complete()) {
        misuse("the text of a document that is not whole");
    }
    return text_ + "\n";
}

void JsonWriter::beginValue(Layout layout)
{
    if (levels_.empty()) {
        if (valueWritten_) {
            misuse("a second value after the document's one");
        }
        // Marks the start of the one value allowed at the top level. A bare scalar there is a
        // whole document too.
        valueWritten_ = true;
        return;
    }
    Level& level = levels_.back();
    // Scalars pass Layout::oneLine, so they are accepted in either kind of container.
    if (level.layout == Layout::oneLine && layout == Layout::lines) {
        misuse("a container of lines inside a one-line container");
    }
    if (level.object) {
        if (!keyWritten_) {
            misuse("a value where an object expects a key");
        }
        keyWritten_ = false;
        return;
    }
    if (level.items != 0) {
        text_ += level.layout == Layout::lines ? "," : ", ";
    }
    ++level.items;
    if (level.layout == Layout::lines) {
        breakLine(levels_.size());
    }
}

void JsonWriter::endLevel(bool object)
{
    if (levels_.empty() || levels_.back().object != object) {
        misuse(object ? "an object closed where none is open"
                      : "an array closed where none is open");
    }
    if (keyWritten_) {
        misuse("an object closed after a key without its value");
    }
    // Copied before the pop destroys the level. The break after the pop uses the smaller depth,
    // which puts the closing bracket in line with its opener's line.
    const Layout layout = levels_.back().layout;
    levels_.pop_back();
    if (layout == Layout::lines) {
        breakLine(levels_.size());
    }
}

void JsonWriter::breakLine(std::size_t depth)
{
    text_ += '\n';
    text_.append(2 * depth, ' ');
}

}  // namespace tevu::rate
