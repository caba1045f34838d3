// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// A JSON reader for the tests, enough for the reports the programs write:
// objects, arrays, strings, numbers kept as their text, true, false, null.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tevu::testing {

struct Json {
    enum class Kind { null, boolean, number, string, array, object };
    Kind kind = Kind::null;
    bool boolean = false;
    std::string text;               // a string's value, or a number as written
    std::vector<Json> items;        // an array's items, or an object's values
    std::vector<std::string> keys;  // an object's keys, one per value

    bool has(std::string_view key) const;
    // The member `key`, or a null value when there is none.
    const Json& operator[](std::string_view key) const;
    // Item `index`, or a null value past the end.
    const Json& operator[](std::size_t index) const;
    std::size_t size() const { return items.size(); }

    // A number's value; 0 for anything else, or a number of another form.
    std::uint64_t asUnsigned() const;
    std::int64_t asSigned() const;
    double asDouble() const;
};

// The document, or nothing when `text` is not exactly one JSON value (space
// around it allowed).
std::optional<Json> parseJson(std::string_view text);

}  // namespace tevu::testing
