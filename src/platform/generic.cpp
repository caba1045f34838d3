// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// A processor family without a unit of its own: the C library's floating-point
// environment, which sets what the standard can name. Every supported target
// has its own unit; this one keeps a new target building until it gets one.

#include <cfenv>

#include "platform/fp_env.hpp"

namespace tevu {

void setupFloatingPoint()
{
    std::fenv_t environment;
    std::feholdexcept(&environment);  // non-stop mode: every exception masked
    std::fesetround(FE_TONEAREST);
    std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace tevu
