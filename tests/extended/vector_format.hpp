// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// The text form of values and test vectors: a value is written as its
// sign+exponent (4 hex digits) followed by its significand (16 hex digits),
// the 10-byte image read as one big-endian number; a vector is a line
// "operation a b result".

#include "extended/extended.hpp"
#include "operation.hpp"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace tevu::extended::testing {

struct Vector {
    Operation operation;
    Extended a;
    Extended b;
    Extended result;
};

inline bool sameEncoding(Extended x, Extended y)
{
    return x.significand == y.significand && x.signExponent == y.signExponent;
}

inline std::string formatValue(Extended value)
{
    char text[21];
    std::snprintf(text, sizeof text, "%04x%016llx", static_cast<unsigned>(value.signExponent),
                  static_cast<unsigned long long>(value.significand));
    return text;
}

inline std::optional<std::uint64_t> parseHex(std::string_view digits)
{
    std::uint64_t value = 0;
    for (const char digit : digits) {
        unsigned nibble = 0;
        if (digit >= '0' && digit <= '9') {
            nibble = static_cast<unsigned>(digit - '0');
        } else if (digit >= 'a' && digit <= 'f') {
            nibble = static_cast<unsigned>(digit - 'a' + 10);
        } else if (digit >= 'A' && digit <= 'F') {
            nibble = static_cast<unsigned>(digit - 'A' + 10);
        } else {
            return std::nullopt;
        }
        value = (value << 4) | nibble;
    }
    return value;
}

inline std::optional<Extended> parseValue(std::string_view text)
{
    if (text.size() != 20) {
        return std::nullopt;
    }
    const auto signExponent = parseHex(text.substr(0, 4));
    const auto significand = parseHex(text.substr(4));
    if (!signExponent || !significand) {
        return std::nullopt;
    }
    return Extended{*significand, static_cast<std::uint16_t>(*signExponent)};
}

inline std::string formatVector(const Vector& vector)
{
    return std::string(nameOf(vector.operation)) + ' ' + formatValue(vector.a) + ' ' +
           formatValue(vector.b) + ' ' + formatValue(vector.result);
}

// A line that is not a well-formed vector gives nothing.
inline std::optional<Vector> parseVector(const std::string& line)
{
    std::istringstream fields(line);
    std::string name;
    std::string a;
    std::string b;
    std::string result;
    std::string extra;
    if (!(fields >> name >> a >> b >> result) || (fields >> extra)) {
        return std::nullopt;
    }
    const auto operation = operationNamed(name);
    const auto valueA = parseValue(a);
    const auto valueB = parseValue(b);
    const auto valueResult = parseValue(result);
    if (!operation || !valueA || !valueB || !valueResult) {
        return std::nullopt;
    }
    return Vector{*operation, *valueA, *valueB, *valueResult};
}

}  // namespace tevu::extended::testing
