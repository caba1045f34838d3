// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "describe/build.hpp"

#ifndef TEVU_BUILD_TYPE
#error "the build system passes TEVU_BUILD_TYPE"
#endif
#ifndef TEVU_BUILD_FLAGS
#error "the build system passes TEVU_BUILD_FLAGS"
#endif
#ifndef TEVU_VERSION
#error "the build system passes TEVU_VERSION"
#endif
#ifndef TEVU_EXT80_X87
#error "the build system passes TEVU_EXT80_X87"
#endif

namespace tevu {

namespace {

std::string withoutTrailingSpaces(std::string text)
{
    // The erase starts one past the last character that is not a space. For text that is empty or
    // all spaces the search gives npos, and npos + 1 wraps to 0, so the whole string goes.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace

const char* tevuVersion() { return TEVU_VERSION; }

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

const char* buildType() { return TEVU_BUILD_TYPE; }

const char* buildFlags() { return TEVU_BUILD_FLAGS; }

// The #ifndef above asks only that the macro be defined; here its value decides, 0 giving
// "software" and nonzero "x87".
const char* ext80Backend() { return TEVU_EXT80_X87 ? "x87" : "software"; }

}  // namespace tevu
