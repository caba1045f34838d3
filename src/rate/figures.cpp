// SPDX-FileCopyrightText: 2026 The tevu developers
// SPDX-License-Identifier: MIT

#include "rate/figures.hpp"

#include <algorithm>

namespace tevu::rate {

StepFigures stepFigures(std::uint64_t single, std::vector<std::uint64_t> figures)
{
    StepFigures step;
    if (figures.empty()) {
        return step;
    }
    std::sort(figures.begin(), figures.end());
    const std::size_t count = figures.size();
    step.copies = static_cast<std::uint32_t>(count);
    step.fastest = figures.front();
    step.slowest = figures.back();
    const std::uint64_t upper = figures[count / 2];
    const std::uint64_t lower = figures[(count - 1) / 2];
    // The mean of two figures without the overflow of their sum.
    step.median = lower + (upper - lower) / 2;
    const double slowest = static_cast<double>(std::max<std::uint64_t>(step.slowest, 1));
    step.throughput = static_cast<double>(count) * static_cast<double>(single) / slowest;
    step.sharePercent = step.throughput / static_cast<double>(count) * 100.0;
    return step;
}

}  // namespace tevu::rate
