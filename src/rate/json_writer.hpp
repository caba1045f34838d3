// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// One JSON document, written as a sequence of events: the writer owns the
// syntax (commas, quotes, escapes, indentation) and knows when the document
// is whole. A call out of order (a value where an object expects a key, a
// key without its value, a level closed twice, the text taken while a level
// is open) is a programming error, and throws std::logic_error.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tevu::rate {

// How a container sets out its items: one to a line, each indented two
// spaces a level and the closing bracket on a line of its own; or all on
// the line of the opening bracket, after ", ". A one-line container holds
// only one-line containers.
enum class Layout { lines, oneLine };

class JsonWriter {
public:
    void beginObject(Layout layout);
    void endObject();
    void beginArray(Layout layout);
    void endArray();

    // The next member's name; its value is the next call.
    void key(std::string_view name);

    // `text` as a JSON string (see jsonString).
    void string(std::string_view text);
    void boolean(bool value);
    // JSON's null: a value that is not there.
    void null();
    template <std::integral Integer>
    void integer(Integer value)
    {
        static_assert(!std::same_as<Integer, bool>, "a yes or no is a boolean");
        if constexpr (std::is_signed_v<Integer>) {
            signedInteger(value);
        } else {
            unsignedInteger(value);
        }
    }
    // `value` with `places` digits after the point; a NaN or an infinity,
    // which JSON cannot hold, as null.
    void real(double value, int places);

    // Whether the document is whole: one value, every level closed.
    bool complete() const;
    // The whole document with its line end.
    std::string text() const;

private:
    struct Level {
        bool object;
        Layout layout;
        std::size_t items = 0;
    };

    void signedInteger(std::int64_t value);
    void unsignedInteger(std::uint64_t value);
    // Writes what goes before a value: a comma and a line break where its
    // container needs them, and checks that a value may stand here.
    void beginValue(Layout layout);
    void endLevel(bool object);
    void breakLine(std::size_t depth);

    std::string text_;
    std::vector<Level> levels_;
    bool keyWritten_ = false;    // a key whose value is still to come
    bool valueWritten_ = false;  // the document's one value has begun
};

// `text` as a JSON string, quoted. The quote, the backslash and the control
// characters U+0000 to U+001F are escaped (the last as \u00xx), valid UTF-8
// stands as it is, and each byte that is not part of a valid UTF-8 sequence
// becomes U+FFFD, so the result is valid JSON whatever `text` holds.
std::string jsonString(std::string_view text);

}  // namespace tevu::rate
