// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// setupFloatingPoint on the real IBM Z FPC, from states that differ from the
// wanted one in every field it must set.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/fp_env.hpp"
#include "platform/s390x.hpp"
#include "support/fp_probe.hpp"

namespace {

using namespace tevu;
using namespace tevu::fpprobe;

struct HostileState {
    const char* what;
    std::uint32_t fpc;
};

// FPC, bits counted from the least significant: the IEEE masks invalid,
// division by zero, overflow, underflow, inexact in bits 31 to 27, their
// flags in bits 23 to 19, the binary rounding mode in bits 0-2 (001 = toward
// zero, 010 = upward, 011 = downward, 111 = prepare for shorter precision).
const HostileState hostileStates[] = {
    {"rounding toward zero, every exception unmasked", 0xF8000001},
    {"rounding upward, division by zero unmasked, every flag raised", 0x40F80002},
    {"rounding downward, overflow unmasked", 0x20000003},
    {"prepare for shorter precision, inexact unmasked", 0x08000007},
};

class S390xFpSetup : public ::testing::Test {
protected:
    void TearDown() override { setupFloatingPoint(); }
};

TEST_F(S390xFpSetup, SetsTheWholeControlStateFromAnyStartingState)
{
    for (const HostileState& state : hostileStates) {
        s390x::writeFpc(state.fpc);
        ASSERT_EQ(s390x::readFpc(), state.fpc) << state.what << ": the hostile state did not take";

        setupFloatingPoint();

        EXPECT_EQ(s390x::readFpc(), 0u) << state.what;
        expectNearestEvenNonStop(state.what);
    }
}

}  // namespace
