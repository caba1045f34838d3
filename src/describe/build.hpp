// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

namespace tevu {

// The build that made this program, as the reports of tevu-bench and
// tevu-rate record it in their context.

// The project's version, as project(VERSION) gives it.
const char* tevuVersion();

// The compiler's name and version: "g++ 12.2.0", "clang++ 14.0.6 ...".
std::string compilerDescription();

// The build type ("Release") and the compiler flags of this build.
const char* buildType();
const char* buildFlags();

// How the ext80 kernels compute: "x87" or "software".
const char* ext80Backend();

}  // namespace tevu
