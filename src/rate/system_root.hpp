// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

namespace tevu::rate {

// The folder under which tevu-rate reads the system's own files (proc/...,
// sys/...), ending with a slash: "/" in tevu-rate (system_root.cpp). The
// tests' stand-in build links a unit that takes a fake tree from its
// environment in its place (tests/rate/standin_system_root.cpp).
std::string systemRoot();

}  // namespace tevu::rate
