// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// setupFloatingPoint on the real POWER FPSCR, from states that differ from
// the wanted one in every field it must set.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/fp_env.hpp"
#include "platform/powerpc.hpp"
#include "support/fp_probe.hpp"

namespace {

using namespace tevu;
using namespace tevu::fpprobe;

struct HostileState {
    const char* what;
    std::uint64_t fpscr;
};

// FPSCR, bits counted from the least significant: RN in bits 0-1 (01 =
// toward zero, 10 = upward, 11 = downward), NI bit 2, the enables XE ZE UE OE
// VE in bits 3-7, the flags XX ZX UX OX in bits 25-28, FX in bit 31 and the
// decimal rounding mode DRN in bits 32-34. No row raises a flag whose
// exception it enables: that traps at once.
const HostileState hostileStates[] = {
    {"rounding toward zero, every exception enabled, non-IEEE mode, decimal rounding upward",
     0x00000002000000FD},
    {"rounding upward, zero-divide exception enabled", 0x12},
    {"rounding downward, non-IEEE mode, overflow and inexact flags raised", 0x92000007},
    {"to nearest but non-IEEE mode, overflow exception enabled", 0x44},
};

class PowerpcFpSetup : public ::testing::Test {
protected:
    void TearDown() override { setupFloatingPoint(); }
};

TEST_F(PowerpcFpSetup, SetsTheWholeControlStateFromAnyStartingState)
{
    for (const HostileState& state : hostileStates) {
        powerpc::writeFpscr(state.fpscr);
        ASSERT_EQ(powerpc::readFpscr(), state.fpscr)
            << state.what << ": the hostile state did not take";

        setupFloatingPoint();

        EXPECT_EQ(powerpc::readFpscr(), 0u) << state.what;
        expectNearestEvenNonStop(state.what);
    }
}

}  // namespace
