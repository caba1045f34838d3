// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

// tevu: runs the fixed battery of 22 kernels once and reports how many
// microseconds it took. Arguments are ignored.

#include <cstdint>

#include "kernels/battery.hpp"
#include "platform/clock.hpp"
#include "platform/fp_env.hpp"
#include "platform/output.hpp"
#include "tevu.hpp"

int main()
{
    using namespace tevu;

    constexpr std::uint32_t passCount = 1;

    setupFloatingPoint();
    writeBanner();

    TimeRecord start{};
    TimeRecord end{};
    readClock(start);
    std::uint32_t pass = 0;
    do {
        runBattery();
        ++pass;
    } while (pass < passCount);
    readClock(end);

    writeReport(timeDiff(start, end));
    return finishOutput();
}
