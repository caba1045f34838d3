// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// The four operations by name, so that tests, the vector file and the
// hardware reference can go through them in one loop.

#include "extended/extended.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace tevu::extended::testing {

enum class Operation { add, sub, mul, div };

inline constexpr std::array<Operation, 4> kOperations = {Operation::add, Operation::sub,
                                                         Operation::mul, Operation::div};

inline std::string_view nameOf(Operation operation)
{
    switch (operation) {
    case Operation::add: return "add";
    case Operation::sub: return "sub";
    case Operation::mul: return "mul";
    case Operation::div: return "div";
    }
    return "?";
}

inline std::optional<Operation> operationNamed(std::string_view name)
{
    for (const Operation operation : kOperations) {
        if (nameOf(operation) == name) {
            return operation;
        }
    }
    return std::nullopt;
}

inline Extended apply(Operation operation, Extended a, Extended b)
{
    switch (operation) {
    case Operation::add: return add(a, b);
    case Operation::sub: return sub(a, b);
    case Operation::mul: return mul(a, b);
    case Operation::div: return div(a, b);
    }
    return {};
}

}  // namespace tevu::extended::testing
