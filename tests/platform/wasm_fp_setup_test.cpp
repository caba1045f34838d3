// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// setupFloatingPoint on WebAssembly, which has no floating-point control to
// set: the one state there is must be the one the kernels compute in, on the
// engine that runs the test. The C library's environment names only that
// state (FE_TONEAREST, no exception flags) and refuses any other rounding.

#include <gtest/gtest.h>

#include <cfenv>

#include "platform/fp_env.hpp"
#include "support/fp_probe.hpp"

namespace {

using namespace tevu;
using namespace tevu::fpprobe;

TEST(WasmFpSetup, TheOnlyStateIsNearestEvenAndNonStop)
{
    setupFloatingPoint();
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    // FE_TOWARDZERO and its kin are not even defined: a value that is not a
    // mode is refused, and the mode stays.
    EXPECT_NE(std::fesetround(FE_TONEAREST + 1), 0);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    expectNearestEvenNonStop("WebAssembly after setupFloatingPoint");
}

}  // namespace
