// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// setupFloatingPoint on the real RISC-V fcsr, from states that differ from
// the wanted one in the rounding mode and the accrued flags.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/fp_env.hpp"
#include "platform/riscv.hpp"
#include "support/fp_probe.hpp"

namespace {

using namespace tevu;
using namespace tevu::fpprobe;

struct HostileState {
    const char* what;
    std::uint32_t fcsr;
};

// fcsr: frm in bits 5-7 (001 = toward zero, 010 = downward, 011 = upward,
// 100 = to nearest with ties away from zero), fflags NV DZ OF UF NX in bits
// 4 to 0.
const HostileState hostileStates[] = {
    {"rounding toward zero, every flag raised", 0x3F},
    {"rounding downward", 0x40},
    {"rounding upward, inexact flag raised", 0x61},
    {"to nearest with ties away from zero, invalid flag raised", 0x90},
};

class RiscvFpSetup : public ::testing::Test {
protected:
    void TearDown() override { setupFloatingPoint(); }
};

TEST_F(RiscvFpSetup, SetsTheWholeControlStateFromAnyStartingState)
{
    for (const HostileState& state : hostileStates) {
        riscv::writeFcsr(state.fcsr);
        ASSERT_EQ(riscv::readFcsr(), state.fcsr)
            << state.what << ": the hostile state did not take";

        setupFloatingPoint();

        EXPECT_EQ(riscv::readFcsr(), 0u) << state.what;
        expectNearestEvenNonStop(state.what);
    }
}

}  // namespace
