// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// setupFloatingPoint on the real aarch64 registers, from states that differ
// from the wanted one in every field it must set.

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/aarch64.hpp"
#include "platform/fp_env.hpp"
#include "support/fp_probe.hpp"

namespace {

using namespace tevu;
using namespace tevu::fpprobe;

struct HostileState {
    const char* what;
    std::uint64_t fpcr;
};

// FPCR: RMode in bits 22-23 (01 = upward, 11 = toward zero), FZ bit 24, DN
// bit 25, trap enables in bits 8-12 and 15 (a processor without trapping
// may ignore those).
const HostileState hostileStates[] = {
    {"rounding upward, flush-to-zero, default NaN, overflow trap enabled", 0x03400400},
    {"rounding toward zero, default NaN", 0x02C00000},
    {"rounding downward, flush-to-zero", 0x01800000},
};

class Aarch64FpSetup : public ::testing::Test {
protected:
    void TearDown() override { setupFloatingPoint(); }
};

TEST_F(Aarch64FpSetup, SetsTheWholeControlStateFromAnyStartingState)
{
    for (const HostileState& state : hostileStates) {
        aarch64::writeFpcr(state.fpcr);
        ASSERT_NE(aarch64::readFpcr(), 0u) << state.what << ": the hostile state did not take";

        setupFloatingPoint();

        EXPECT_EQ(aarch64::readFpcr(), 0u) << state.what;
        EXPECT_EQ(aarch64::readFpsr(), 0u) << state.what;
        expectNearestEvenNonStop(state.what);
        // A NaN keeps its payload (no default NaN).
        const double nan = fromBits(0x7FF8000000001234);
        EXPECT_EQ(bitsOf(opaque(nan) + opaque(1.0)), 0x7FF8000000001234u) << state.what;
    }
}

}  // namespace
