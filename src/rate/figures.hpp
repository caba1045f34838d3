// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <vector>

namespace tevu::rate {

// A step's figures, as the manual page defines them.
struct StepFigures {
    std::uint32_t copies = 0;
    std::uint64_t slowest = 0;  // the largest copy figure, microseconds
    std::uint64_t median =
        0;  // the middle one; of an even count, the mean of the two middle ones, rounded down
    std::uint64_t fastest = 0;  // the smallest
    double throughput =
        0;  // copies x single / slowest: the step's work as a multiple of one copy's
    double sharePercent = 0;  // throughput / copies x 100
};

// The figures of a step whose copies took `figures` microseconds, against
// the single copy's `single`. A slowest figure of 0 counts as 1 microsecond.
StepFigures stepFigures(std::uint64_t single, std::vector<std::uint64_t> figures);

}  // namespace tevu::rate
