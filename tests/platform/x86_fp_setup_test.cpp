// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// setupFloatingPoint on the real x86 registers, from states that differ from
// the wanted one in every field it must set.

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/fp_env.hpp"
#include "platform/x86.hpp"
#include "support/fp_probe.hpp"

namespace {

using namespace tevu;
using namespace tevu::fpprobe;

struct HostileState {
    const char* what;
    std::uint16_t x87Control;
    std::uint32_t mxcsr;
};

// x87 control word: precision control in bits 8-9 (10 = 53 bits, 00 = 24),
// rounding in bits 10-11 (10 = upward, 11 = toward zero), masks in bits 0-5.
// MXCSR: masks in bits 7-12, rounding in bits 13-14, FZ bit 15, DAZ bit 6.
const HostileState hostileStates[] = {
    {"53-bit precision, overflow unmasked, rounding upward; SSE upward with FZ and DAZ", 0x0A77,
     0xA1C0},
    {"24-bit precision, rounding toward zero, every exception unmasked; SSE the same", 0x0C40,
     0x6000},
    {"rounding downward at full precision; SSE downward, overflow unmasked, sticky flags set",
     0x077F, 0x3BBF},
};

std::uint64_t significandOf(long double value)
{
    std::uint64_t significand = 0;
    std::memcpy(&significand, &value, sizeof significand);
    return significand;
}

class X86FpSetup : public ::testing::Test {
protected:
    void TearDown() override { setupFloatingPoint(); }
};

TEST_F(X86FpSetup, SetsTheWholeControlStateFromAnyStartingState)
{
    for (const HostileState& state : hostileStates) {
        x86::writeX87Control(state.x87Control);
        if (x86::hasMxcsr()) {
            x86::writeMxcsr(state.mxcsr);
        }
        ASSERT_EQ(x86::readX87Control(), state.x87Control)
            << state.what << ": the hostile state did not take";

        setupFloatingPoint();

        EXPECT_EQ(x86::readX87Control(), 0x037F) << state.what;
        if (x86::hasMxcsr()) {
            EXPECT_EQ(x86::readMxcsr(), 0x1F80u) << state.what;
        }
        // Full 64-bit significand, and to nearest: 1/7 is 0x9249...249|249...
        // in binary, which rounds down to nearest and up toward +infinity.
        const long double seventh = opaque(1.0L) / opaque(7.0L);
        EXPECT_EQ(significandOf(seventh), 0x9249249249249249u) << state.what;
        EXPECT_NE(opaque(1.0L) + opaque(0x1p-63L), 1.0L)
            << state.what << ": the x87 rounds to fewer than 64 bits";
        // Overflow gives infinity instead of a trap.
        EXPECT_EQ(opaque(LDBL_MAX) * opaque(2.0L), std::numeric_limits<long double>::infinity())
            << state.what;
        // float and double: on SSE where the build has it, else on the x87.
        expectNearestEvenNonStop(state.what);
    }
}

}  // namespace
