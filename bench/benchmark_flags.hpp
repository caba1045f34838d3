// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

// Google Benchmark's flags as the library will read them, looked at before
// it takes them off the command line.

#include <string_view>

namespace tevu::bench {

// The value of the flag `name` (-name=value or --name=value, the last one
// counting; a bare -name is "true"), or `absent`.
std::string_view flagValue(int argc, char** argv, std::string_view name, std::string_view absent);

// Whether the command line only lists the benchmarks (--benchmark_list_tests),
// which runs none of them.
bool listsOnly(int argc, char** argv);

}  // namespace tevu::bench
