// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "build_context.hpp"

#include <benchmark/benchmark.h>

#include "describe/build.hpp"
#include "describe/processor_name.hpp"

namespace tevu::bench {

void addBuildContext()
{
    benchmark::AddCustomContext("tevu_version", tevuVersion());
    benchmark::AddCustomContext("compiler", compilerDescription());
    benchmark::AddCustomContext("build_type", buildType());
    benchmark::AddCustomContext("build_flags", buildFlags());
    benchmark::AddCustomContext("ext80", ext80Backend());
    benchmark::AddCustomContext("cpu", processorName());
}

}  // namespace tevu::bench
