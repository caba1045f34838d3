// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "build_context.hpp"

#include <benchmark/benchmark.h>

#include <string>

#include "platform/ext80.hpp"
#include "processor_name.hpp"

#ifndef TEVU_BUILD_TYPE
#error "the build system passes TEVU_BUILD_TYPE"
#endif
#ifndef TEVU_BUILD_FLAGS
#error "the build system passes TEVU_BUILD_FLAGS"
#endif
#ifndef TEVU_VERSION
#error "the build system passes TEVU_VERSION"
#endif

namespace tevu::bench {

namespace {

std::string withoutTrailingSpaces(std::string text)
{
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// clang also defines __GNUC__, so it is asked first.
std::string compilerDescription()
{
#if defined(__clang__)
    return withoutTrailingSpaces("clang++ " __clang_version__);
#elif defined(__GNUC__)
    return withoutTrailingSpaces("g++ " __VERSION__);
#else
    return "unknown";
#endif
}

constexpr const char* ext80Arithmetic() { return TEVU_EXT80_X87 ? "x87" : "software"; }

}  // namespace

void addBuildContext()
{
    benchmark::AddCustomContext("tevu_version", TEVU_VERSION);
    benchmark::AddCustomContext("compiler", compilerDescription());
    benchmark::AddCustomContext("build_type", TEVU_BUILD_TYPE);
    benchmark::AddCustomContext("build_flags", TEVU_BUILD_FLAGS);
    benchmark::AddCustomContext("ext80", ext80Arithmetic());
    benchmark::AddCustomContext("cpu", processorName());
}

}  // namespace tevu::bench
