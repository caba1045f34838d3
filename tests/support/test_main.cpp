// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include "platform/fp_env.hpp"

// The kernels compute in the floating-point state that tevu itself sets up.
int main(int argc, char** argv)
{
    tevu::setupFloatingPoint();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
