// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// setupFloatingPoint on the real 32-bit Arm FPSCR, from states that differ
// from the wanted one in every field it must set.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/arm.hpp"
#include "platform/fp_env.hpp"
#include "support/fp_probe.hpp"

namespace {

using namespace tevu;
using namespace tevu::fpprobe;

struct HostileState {
    const char* what;
    std::uint32_t fpscr;
};

// FPSCR: RMode in bits 22-23 (01 = upward, 10 = downward, 11 = toward zero),
// FZ bit 24, DN bit 25, trap enables in bits 8-12 and 15, cumulative flags in
// bits 0-4 and 7. A core that cannot trap reads its enables as zero, so the
// rows that set them set flags too.
const HostileState hostileStates[] = {
    {"rounding upward, flush-to-zero, default NaN", 0x03400000},
    {"rounding toward zero, default NaN, every trap enabled, every flag raised", 0x02C09F9F},
    {"rounding downward, flush-to-zero, overflow flag raised", 0x01800004},
    {"round to nearest but flush-to-zero and default NaN", 0x03000000},
};

class ArmFpSetup : public ::testing::Test {
protected:
    void TearDown() override { setupFloatingPoint(); }
};

TEST_F(ArmFpSetup, SetsTheWholeControlStateFromAnyStartingState)
{
    for (const HostileState& state : hostileStates) {
        arm::writeFpscr(state.fpscr);
        ASSERT_NE(arm::readFpscr(), arm::fpscr) << state.what << ": the hostile state did not take";

        setupFloatingPoint();

        EXPECT_EQ(arm::readFpscr(), 0u) << state.what;
        expectNearestEvenNonStop(state.what);
        // A NaN operand keeps its payload (no default NaN).
        EXPECT_EQ(bitsOf(opaque(fromBits(0x7FF8000000001234)) + opaque(1.0)), 0x7FF8000000001234u)
            << state.what;
    }
}

}  // namespace
